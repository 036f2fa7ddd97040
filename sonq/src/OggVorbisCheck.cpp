/*
 * Runs a cursor's bytes in 16 KB pieces through libogg's page synchroniser, hands each whole page
 * to one logical stream and gives that stream's first three packets to libvorbis as headers; later
 * packets are taken out but not decoded. The first check that fails ends the pass with its
 * message. A reader serves a single pass, because its flags and counts are never reset.
 */
#include "sonq/src/OggVorbisCheck.h"

#include "sonq/src/Stream.h"

#include <ogg/ogg.h>
#include <vorbis/codec.h>

namespace sonq {
namespace {

// Bytes handed to libogg at a time.
constexpr int kReadBytes = 16 * 1024;

// libogg's and libvorbis's states for one pass, cleared whatever way the pass ends.
class OggVorbisReader {
public:
    OggVorbisReader() {
        ogg_sync_init(&m_sync);
        vorbis_info_init(&m_info);
        vorbis_comment_init(&m_comment);
    }
    // Both copies would clear the same libogg and libvorbis memory, so copying is ruled out.
    OggVorbisReader(const OggVorbisReader&) = delete;
    OggVorbisReader& operator=(const OggVorbisReader&) = delete;
    ~OggVorbisReader() {
        vorbis_comment_clear(&m_comment);
        vorbis_info_clear(&m_info);
        // The stream state is set up only once a first page gives its serial number; clearing it
        // before then would free pointers never set.
        if (m_streamStarted) {
            ogg_stream_clear(&m_stream);
        }
        ogg_sync_clear(&m_sync);
    }

    const char* Read(StreamCursor& cursor) {
        ogg_page page;
        for (;;) {
            const int found = ogg_sync_pageout(&m_sync, &page);
            if (found < 0) {
                return "bytes outside whole Ogg pages (a damaged page)";
            }
            if (found == 0) {
                char* buffer = ogg_sync_buffer(&m_sync, kReadBytes);
                // A null buffer counts as a failed read. End and failure both leave the loop, and
                // the checks below judge what was gathered.
                const int read = buffer != nullptr ? cursor.Read(buffer, kReadBytes) : -1;
                if (read <= 0) {
                    break;
                }
                ogg_sync_wrote(&m_sync, read);
                continue;
            }
            if (const char* refusal = TakePage(page)) {
                return refusal;
            }
        }
        if (m_sync.fill > m_sync.returned) {
            return "the stream ends inside a page";
        }
        if (!m_streamStarted || m_headers < 3) {
            return "the three Vorbis headers are not all there";
        }
        if (!m_ended) {
            return "the stream has no end page";
        }
        if (m_info.channels < 1 || m_info.channels > OggVorbisCheck::kMaxChannels) {
            return "too many channels";
        }
        return nullptr;
    }

private:
    const char* TakePage(ogg_page& page) {
        if (m_ended) {
            return "pages after the end of the stream";
        }
        if (!m_streamStarted) {
            if (!ogg_page_bos(&page)) {
                return "the first page begins no stream";
            }
            ogg_stream_init(&m_stream, ogg_page_serialno(&page));
            m_streamStarted = true;
        } else if (ogg_page_bos(&page)) {
            return "a second stream begins";
        }
        if (ogg_stream_pagein(&m_stream, &page) != 0) {
            return "a page of another stream";
        }
        m_ended = ogg_page_eos(&page) != 0;
        if (m_headers < 3) {
            // Whole pages are counted before their packets are taken out. An Ogg page has at most
            // 65307 bytes, so 16 of the largest (1044912) fit under the limit of 1048576 and a
            // 17th is refused.
            m_headerBytes += page.header_len + page.body_len;
            if (m_headerBytes > OggVorbisCheck::kMaxHeaderBytes) {
                return "the Vorbis headers are too large";
            }
        }
        ogg_packet packet;
        // A page may finish several packets or none, hence the loop. Audio packets are drawn too,
        // since a gap in the page sequence shows up here as a negative result.
        for (int result; (result = ogg_stream_packetout(&m_stream, &packet)) != 0;) {
            if (result < 0) {
                return "a page is missing";
            }
            if (m_headers < 3) {
                if (vorbis_synthesis_headerin(&m_info, &m_comment, &packet) != 0) {
                    return "a Vorbis header is damaged";
                }
                ++m_headers;
            }
        }
        return nullptr;
    }

    ogg_sync_state m_sync;
    ogg_stream_state m_stream;
    vorbis_info m_info;
    vorbis_comment m_comment;
    bool m_streamStarted = false;
    bool m_ended = false;
    int m_headers = 0;
    long m_headerBytes = 0;
};

} // namespace

const char* OggVorbisCheck::Refusal(StreamCursor& cursor) {
    if (cursor.Seek(0, 0) != 0) {
        return "the stream cannot be read from its start";
    }
    const char* refusal = OggVorbisReader().Read(cursor);
    // A reason already found is kept over a failed rewind.
    if (cursor.Seek(0, 0) != 0 && refusal == nullptr) {
        refusal = "the stream cannot be read from its start";
    }
    return refusal;
}

} // namespace sonq
