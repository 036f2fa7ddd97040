/*
 * Turns the effect record at a stream's position into an SEffectRecord. ReadEffectRecord takes the
 * name and emitter count, then calls ReadEmitterDefinition for one emitter after another; that
 * hands a CEmitterFieldReader to VisitEmitterDefinition, which picks the fields and their order
 * for the version while the reader decodes them. Failure is sticky and shared through the stream:
 * a bad count or kind marks it unreadable, the loops stop, and the caller sees it in HasOverrun. A
 * failed record keeps its name but no emitters.
 */
#include "lumet/EffectRecordReader.h"

#include "Data/CDataStream.h"
#include "lumet/EmitterDefinitionLayout.h"
#include "lumet/ForceFields.h"

#include "vantor/core/stringc.h"
#include "vantor/os/Printer.h"

#include <algorithm>

namespace lumet {

namespace {

// The fewest bytes an emitter definition can take (three empty strings and the fixed fields alone pass it).
constexpr int kEmitterDefinitionMinBytes = 64;

// Reads each field of the layout from the stream. A count the remaining bytes cannot hold, or a shape or
// force kind outside the format, fails the definition: the stream is marked unreadable, so nothing after
// it is read out of step.
class CEmitterFieldReader {
public:
    CEmitterFieldReader(CDataStream& stream, const IParticleEmitter* owner) : m_stream(stream), m_owner(owner) {}

    // Joins two sources: values this reader rejected itself, and reads past the end that the
    // stream noticed. Only the first kind sets m_failure, so GetFailure falls back to the overrun
    // text.
    bool Failed() const { return m_failed || m_stream.HasOverrun(); }
    const char* GetFailure() const { return m_failure != nullptr ? m_failure : "the record runs past the data"; }

    void String(std::string& out) {
        vantor::core::stringc text;
        m_stream.ReadString(&text);
        out.assign(text.c_str(), text.size());
    }
    void Reference(std::string& out) {
        const vantor::core::stringc& text = m_stream.GetDictString();
        out.assign(text.c_str(), text.size());
    }
    void Int(int32_t& out) { out = m_stream.ReadInt(); }
    void Float(float& out) { out = m_stream.ReadFloat(); }
    void Flag(bool& out) { out = m_stream.ReadByte() == 1; }
    void NonZeroFlag(bool& out) { out = m_stream.ReadByte() != 0; }
    void SignedByte(int32_t& out) { out = m_stream.ReadByte(); }
    void UnsignedByte(uint8_t& out) { out = static_cast<uint8_t>(m_stream.ReadByte()); }
    // Four bytes are consumed but only the low one is kept: 0x103 gives 3.
    void TechniqueIndex(int32_t& out) { out = m_stream.ReadInt() & 0xFF; }
    // 0xAARRGGBB into red, green, blue, alpha.
    void Colour(uint8_t (&out)[4]) {
        // For example 0x80FF4020 gives red 255, green 64, blue 32 and alpha 128.
        const auto argb = static_cast<uint32_t>(m_stream.ReadInt());
        out[0] = static_cast<uint8_t>(argb >> 16);
        out[1] = static_cast<uint8_t>(argb >> 8);
        out[2] = static_cast<uint8_t>(argb);
        out[3] = static_cast<uint8_t>(argb >> 24);
    }

    void MaterialParameters(std::vector<SMaterialParameter>& parameters, int32_t& screenTextureMask) {
        const int32_t count = ListCount(16);
        // The mask stands between the count and the first parameter, so it is read even for an
        // empty list. Frames tests it later in the same walk.
        screenTextureMask = m_stream.ReadInt();
        parameters.clear();
        for (int32_t i = 0; i < count && !Failed(); ++i) {
            SMaterialParameter& parameter = parameters.emplace_back();
            Reference(parameter.name);
            parameter.parameterClass = m_stream.ReadInt();
            parameter.type = m_stream.ReadInt();
            // The class is tested before the type: a texture parameter holds a reference as its
            // value whatever its type says. Taking the wrong branch would misread the value.
            if (parameter.parameterClass == SMaterialParameter::kTextureClass) {
                Reference(parameter.texture);
            } else if (parameter.type == SMaterialParameter::kFloatType) {
                parameter.floatValue = m_stream.ReadFloat();
            } else {
                // An integer, or a word of another type that is read and ignored.
                parameter.intValue = m_stream.ReadInt();
            }
        }
    }

    void Shape(vantor::Ptr<IEmitterShape>& shape) {
        const int32_t kind = m_stream.ReadInt();
        shape.reset(CreateEmitterShape(kind));
        // The kind alone decides how many bytes follow, so after an unknown one there is no way to
        // find the next field.
        if (shape == nullptr) {
            Fail("a shape kind outside 0 to 4");
            return;
        }
        shape->Read(m_stream);
    }

    // The frames as the emitter keeps them: at most kMaxFrames, every record consumed.
    void Frames(SEmitterDefinition& d, bool counted) {
        // Without a stored count the record holds exactly one frame.
        int32_t count = 1;
        if (counted) {
            // 24 bytes are six coordinates of four bytes each.
            count = ListCount(24);
        }
        d.frames.clear();
        for (int32_t i = 0; i < count && !Failed(); ++i) {
            SParticleFrame frame;
            // All six coordinates are read even when the cases below replace four of them; the
            // stream must move past them either way.
            m_stream.ReadFields(frame.u0, frame.v0, frame.u1, frame.v1, frame.u2, frame.v2);
            if (d.screenTextureMask != 0) {
                frame.u0 = 0.0f;
                frame.v0 = 1.0f;
                frame.u1 = 1.0f;
                frame.v1 = 0.0f;
            }
            // Applied after the screen texture case, so the grid wins when both are set. 4 columns
            // and 2 rows give u1 0.25 and v0 0.5, the size of one cell.
            if (d.atlasGrid) {
                // A grid of 0 columns or rows is taken as one: the frame covers the whole texture that way.
                frame.u0 = 0.0f;
                frame.v1 = 0.0f;
                frame.u1 = 1.0f / static_cast<float>(std::max<uint8_t>(d.atlasColumns, 1));
                frame.v0 = 1.0f / static_cast<float>(std::max<uint8_t>(d.atlasRows, 1));
            }
            if (i < SEmitterDefinition::kMaxFrames) {
                d.frames.push_back(frame);
            }
        }
    }

    void Sounds(std::vector<SEmitterSound>& sounds) {
        const int32_t count = ListCount(17);
        sounds.clear();
        for (int32_t i = 0; i < count && !Failed(); ++i) {
            SEmitterSound& sound = sounds.emplace_back();
            Reference(sound.name);
            m_stream.ReadFields(sound.a, sound.b, sound.fadeIn);
            sound.loop = m_stream.ReadByte() != 0;
        }
    }

    template <int N> void Curve(SLifeCurveKeys<N>& curve) {
        // Clears the keys first, so an absent curve does not keep those of an earlier read.
        curve = {};
        curve.present = m_stream.ReadByte() == 1;
        if (!curve.present) {
            return;
        }
        // One key is a time and N values: with N 3 it takes 16 bytes, so 40 bytes left allow 2
        // keys and a count of 3 fails.
        const int32_t count = ListCount(4 * (N + 1));
        curve.times.resize(static_cast<size_t>(count));
        curve.values.resize(static_cast<size_t>(count));
        // No failure test is needed here, unlike in the other lists: keys have a fixed size and
        // ListCount has already found room for them all. After a failed count the loop runs zero
        // times.
        for (int32_t i = 0; i < count; ++i) {
            curve.times[static_cast<size_t>(i)] = m_stream.ReadFloat();
            for (float& value : curve.values[static_cast<size_t>(i)]) {
                value = m_stream.ReadFloat();
            }
        }
    }

    void Forces(std::vector<vantor::Ptr<IForceField>>& forces) {
        // 20 bytes is the shortest force, a spin: its kind and four numbers. The other kinds are
        // longer, so a count that passes here can still run out of data, which the loop condition
        // catches.
        const int32_t count = ListCount(20);
        forces.clear();
        for (int32_t i = 0; i < count && !Failed(); ++i) {
            const int32_t kind = m_stream.ReadInt();
            vantor::Ptr<IForceField> force(CreateForceField(kind, m_owner));
            if (force == nullptr) {
                Fail("a force kind outside 1 to 4");
                return;
            }
            force->Read(m_stream);
            forces.push_back(std::move(force));
        }
    }

    void FollowCurve(CThreeChannelCurve& curve) { curve.Load(m_stream); }
    // Older libraries store no follow curve: one key per channel, 0 in world space and 1 otherwise.
    void OlderFollowCurve(CThreeChannelCurve& curve, bool worldSpace) {
        // Must come first: the loop writes values[0] without a check, so each channel needs its
        // key by then.
        curve.SetDefault();
        for (int channel = 0; channel < CThreeChannelCurve::kChannelCount; ++channel) {
            curve.GetChannel(channel).values[0] = worldSpace ? 0.0f : 1.0f;
        }
    }

private:
    // A list count: below 1 an empty list; more elements than the remaining bytes can hold fails.
    int32_t ListCount(int elementBytes) {
        const int32_t count = m_stream.ReadInt();
        if (count < 1) {
            return 0;
        }
        // Measured after the count itself was read. A position past the end gives 0 rather than a
        // negative number.
        const int remaining = std::max(m_stream.GetSize() - m_stream.GetPosition(), 0);
        // Dividing the bytes left avoids the overflow that multiplying a huge count could cause.
        // With 100 bytes left and 24 per element, 4 elements pass and 5 fail.
        if (count > remaining / elementBytes) {
            Fail("a count larger than the data");
            return 0;
        }
        return count;
    }

    // Keeps the first reason only, as later ones would merely follow from it. The pointer is
    // stored, not the text, so pass a string literal.
    void Fail(const char* why) {
        if (!m_failed) {
            m_failed = true;
            m_failure = why;
            m_stream.MarkUnreadable();
        }
    }

    CDataStream& m_stream;
    const IParticleEmitter* m_owner;
    bool m_failed = false;
    const char* m_failure = nullptr;
};

} // namespace

bool ReadEmitterDefinition(CDataStream& stream, uint32_t version, SEmitterDefinition& definition,
                           const IParticleEmitter* owner) {
    CEmitterFieldReader reader(stream, owner);
    // The walk does not stop at a failure: the remaining fields are still visited, so every reader
    // operation must cope with an unreadable stream. The result is tested once, afterwards.
    VisitEmitterDefinition(reader, definition, version);
    if (reader.Failed()) {
        // The name is the first field read, so it is usually filled in even when a later field
        // failed.
        vantor::os::Printer::logf(vantor::ELL_ERROR, "lumet: emitter \"%s\" unreadable (%s)\n", definition.name.c_str(),
                                  reader.GetFailure());
        return false;
    }
    return true;
}

bool ReadEffectRecord(CDataStream& stream, uint32_t version, SEffectRecord& effect, const IParticleEmitter* owner) {
    effect = {};
    vantor::core::stringc name;
    stream.ReadString(&name);
    effect.name.assign(name.c_str(), name.size());
    // The count is signed: 0 or a negative number skips the loop and gives a valid effect without
    // emitters.
    int32_t count = stream.ReadInt();
    const int remaining = std::max(stream.GetSize() - stream.GetPosition(), 0);
    // Checked before any emitter is created, so a damaged count cannot make the list grow: 640
    // bytes left allow at most 10.
    if (count > remaining / kEmitterDefinitionMinBytes) {
        stream.MarkUnreadable();
        count = 0;
    }
    for (int32_t i = 0; i < count && !stream.HasOverrun(); ++i) {
        if (!ReadEmitterDefinition(stream, version, effect.emitters.emplace_back(), owner)) {
            break;
        }
    }
    // Catches both a rejected count and a failed definition, since each leaves the stream marked.
    if (stream.HasOverrun()) {
        vantor::os::Printer::logf(vantor::ELL_ERROR, "lumet: effect \"%s\" left empty: its record is damaged\n",
                                  effect.name.c_str());
        // Drops the emitters read whole before the damage too, so callers get all of them or none.
        effect.emitters.clear();
        return false;
    }
    return true;
}

} // namespace lumet
