/*
 * Serialises effect records into a data block and puts an index of names and offsets in front of
 * it. Write() goes through the entries in the order added, copying raw records as they are and
 * sending the others through WriteEffectRecord and WriteEmitterDefinition. For each emitter the
 * shared layout visitor picks the fields and their order for the version, and the field writer
 * here only encodes what it is handed. The block is finished before the index is written, because
 * the index needs each record's offset.
 */
#include "tools/effects/CEffectsLibraryWriter.h"

#include "Data/CDataStream.h"
#include "lumet/EmitterDefinitionLayout.h"
#include "lumet/EmitterShapes.h"
#include "lumet/ForceFields.h"

#include <utility>

namespace tools {

namespace {

void AppendLittleEndianWord(std::string& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// Rounds to the nearest whole percent, halves away from zero. The cast truncates, so the half
// added must carry the fraction's sign: 0.256 gives 26.1 and then 26, -0.256 gives -26.1 and then
// -26.
int32_t PercentOf(float fraction) {
    return static_cast<int32_t>(fraction * 100.0f + (fraction >= 0.0f ? 0.5f : -0.5f));
}

// Writes each field of the layout from the definition.
class CEmitterFieldWriter {
public:
    // Keeps only a reference, so the stream must outlive the writer.
    explicit CEmitterFieldWriter(CDataStream& stream) : m_stream(stream) {}

    void String(const std::string& text) { m_stream.WriteString(text); }
    void Reference(const std::string& text) { m_stream.WriteString(text); }
    void Int(int32_t value) { m_stream.WriteInt(value); }
    void Float(float value) { m_stream.WriteFloat(value); }
    void Flag(bool value) { m_stream.WriteBool(value); }
    void NonZeroFlag(bool value) { m_stream.WriteBool(value); }
    // Only the low 8 bits survive the cast: values outside -128 to 127 wrap, so 200 is written as
    // -56.
    void SignedByte(int32_t value) { m_stream.WriteSByte(static_cast<signed char>(value)); }
    void UnsignedByte(uint8_t value) { m_stream.WriteUByte(value); }
    void TechniqueIndex(int32_t value) { m_stream.WriteInt(value); }
    // Takes the bytes in the order red, green, blue, alpha and packs them with alpha on top: {1,
    // 2, 3, 4} becomes 0x04010203. The unsigned operands keep an alpha of 128 or more from
    // overflowing a signed shift.
    void Colour(const uint8_t (&rgba)[4]) {
        m_stream.WriteInt(
            static_cast<int32_t>(uint32_t{rgba[3]} << 24 | uint32_t{rgba[0]} << 16 | uint32_t{rgba[1]} << 8 | rgba[2]));
    }

    void MaterialParameters(const std::vector<lumet::SMaterialParameter>& parameters, int32_t screenTextureMask) {
        m_stream.WriteInt(static_cast<int32_t>(parameters.size()));
        m_stream.WriteInt(screenTextureMask);
        for (const lumet::SMaterialParameter& parameter : parameters) {
            m_stream.WriteString(parameter.name);
            m_stream.WriteInt(parameter.parameterClass);
            m_stream.WriteInt(parameter.type);
            // The class is tested before the type, so a texture parameter writes its texture name
            // whatever its type says. Anything that is neither a texture nor a float goes out as
            // an integer.
            if (parameter.parameterClass == lumet::SMaterialParameter::kTextureClass) {
                m_stream.WriteString(parameter.texture);
            } else if (parameter.type == lumet::SMaterialParameter::kFloatType) {
                m_stream.WriteFloat(parameter.floatValue);
            } else {
                m_stream.WriteInt(parameter.intValue);
            }
        }
    }

    void Shape(const vantor::Ptr<lumet::IEmitterShape>& shape) {
        const lumet::IEmitterShape* s = shape.get();
        // A missing shape is written as a point at the default centre, so the record keeps its
        // full set of fields.
        const int kind = s != nullptr ? s->GetType() : lumet::EESK_POINT;
        m_stream.WriteInt(kind);
        // The box holds a minimum and a maximum corner but is stored as centre and size: x extents
        // of -1 and 3 give centre 1 and size 4. It returns early because its centre is already
        // written.
        if (const auto* box = dynamic_cast<const lumet::CBoxShape*>(s)) {
            const float* e = box->GetExtents();
            for (int axis = 0; axis < 3; ++axis) {
                m_stream.WriteFloat((e[axis] + e[axis + 3]) / 2);
            }
            for (int axis = 0; axis < 3; ++axis) {
                m_stream.WriteFloat(e[axis + 3] - e[axis]);
            }
            return;
        }
        const vantor::core::vector3df centre = s != nullptr ? s->GetCentre() : vantor::core::vector3df();
        m_stream.WriteVector3(centre.X, centre.Y, centre.Z);
        // Two independent tests, not alternatives: a shape that passes both writes the radii first
        // and the height after them.
        if (const auto* sphere = dynamic_cast<const lumet::CSphereShape*>(s)) {
            m_stream.WriteFloat(sphere->GetMinRadius());
            m_stream.WriteFloat(sphere->GetMaxRadius());
        }
        if (const auto* cylinder = dynamic_cast<const lumet::CCylinderShape*>(s)) {
            m_stream.WriteFloat(cylinder->GetHeight());
        }
    }

    // Every frame of the definition after its count; without the count field, exactly one record.
    void Frames(const lumet::SEmitterDefinition& d, bool counted) {
        size_t count = d.frames.size();
        if (counted) {
            // The count is written as it is, so an empty list gives a zero and no records.
            m_stream.WriteInt(static_cast<int32_t>(count));
        } else {
            count = 1;
        }
        for (size_t i = 0; i < count; ++i) {
            // The default frame is used only without the count field, when the definition has no
            // frames: the layout still expects one record of six floats there.
            const lumet::SParticleFrame frame = i < d.frames.size() ? d.frames[i] : lumet::SParticleFrame{};
            for (const float value : {frame.u0, frame.v0, frame.u1, frame.v1, frame.u2, frame.v2}) {
                m_stream.WriteFloat(value);
            }
        }
    }

    void Sounds(const std::vector<lumet::SEmitterSound>& sounds) {
        m_stream.WriteInt(static_cast<int32_t>(sounds.size()));
        for (const lumet::SEmitterSound& sound : sounds) {
            m_stream.WriteString(sound.name);
            m_stream.WriteInt(sound.a);
            m_stream.WriteInt(sound.b);
            m_stream.WriteInt(sound.fadeIn);
            m_stream.WriteBool(sound.loop);
        }
    }

    template <int N> void Curve(const lumet::SLifeCurveKeys<N>& curve) {
        // An absent curve is the flag alone, without a key count.
        m_stream.WriteBool(curve.present);
        if (!curve.present) {
            return;
        }
        m_stream.WriteInt(static_cast<int32_t>(curve.times.size()));
        // The number of keys comes from times, so values must hold at least as many elements; no
        // check is made here.
        for (size_t i = 0; i < curve.times.size(); ++i) {
            m_stream.WriteFloat(curve.times[i]);
            for (const float value : curve.values[i]) {
                m_stream.WriteFloat(value);
            }
        }
    }

    void Forces(const std::vector<vantor::Ptr<lumet::IForceField>>& forces) {
        m_stream.WriteInt(static_cast<int32_t>(forces.size()));
        for (const vantor::Ptr<lumet::IForceField>& force : forces) {
            // The type goes first because it tells a reader which fields follow. The list must not
            // hold null pointers, as each one is dereferenced.
            m_stream.WriteInt(force->GetType());
            WriteForce(*force);
        }
    }

    void FollowCurve(const CThreeChannelCurve& curve) {
        // The channels follow one another, each with its own key count, so they may differ in
        // length.
        for (int channel = 0; channel < CThreeChannelCurve::kChannelCount; ++channel) {
            const CThreeChannelCurve::SChannel& c = curve.GetChannel(channel);
            m_stream.WriteInt(static_cast<int32_t>(c.keys.size()));
            for (size_t i = 0; i < c.keys.size(); ++i) {
                m_stream.WriteFloat(c.keys[i]);
                // A key without a value gets 0, which keeps the key and value pairs complete.
                m_stream.WriteFloat(i < c.values.size() ? c.values[i] : 0.0f);
            }
        }
    }
    void OlderFollowCurve(const CThreeChannelCurve& /*curve*/, bool /*worldSpace*/) {}

private:
    // The field order of each branch is part of the format. A force of none of these classes adds
    // nothing after its type.
    void WriteForce(const lumet::IForceField& force) {
        if (const auto* attractor = dynamic_cast<const lumet::CAttractorForce*>(&force)) {
            const vantor::core::vector3df& p = attractor->GetPoint();
            m_stream.WriteVector3(p.X, p.Y, p.Z);
            m_stream.WriteFloat(attractor->GetStrength());
            m_stream.WriteBool(attractor->GetAttract());
            for (int axis = 0; axis < 3; ++axis) {
                m_stream.WriteBool(attractor->GetAxis(axis));
            }
            // The attractor stores its life window as floats, while the other forces below store
            // whole percents.
            m_stream.WriteFloat(attractor->GetLifeStart());
            m_stream.WriteFloat(attractor->GetLifeEnd());
        } else if (const auto* acceleration = dynamic_cast<const lumet::CAccelerationForce*>(&force)) {
            const vantor::core::vector3df& a = acceleration->GetAcceleration();
            m_stream.WriteVector3(a.X, a.Y, a.Z);
            WritePercentWindow(force);
        } else if (const auto* orbit = dynamic_cast<const lumet::COrbitForce*>(&force)) {
            for (const vantor::core::vector3df* v :
                 {&orbit->GetCentre(), &orbit->GetMinSpeeds(), &orbit->GetMaxSpeeds()}) {
                m_stream.WriteVector3(v->X, v->Y, v->Z);
            }
            WritePercentWindow(force);
        } else if (const auto* spin = dynamic_cast<const lumet::CSpinForce*>(&force)) {
            m_stream.WriteInt(spin->GetMinSpeed());
            m_stream.WriteInt(spin->GetMaxSpeed());
            WritePercentWindow(force);
        }
    }
    // The window is rounded to whole percents, so finer fractions are lost: 0.333 is stored as 33.
    void WritePercentWindow(const lumet::IForceField& force) {
        m_stream.WriteInt(PercentOf(force.GetLifeStart()));
        m_stream.WriteInt(PercentOf(force.GetLifeEnd()));
    }

    CDataStream& m_stream;
};

} // namespace

void CEffectsLibraryWriter::AddEffect(const std::string& entryName, const lumet::SEffectRecord& effect) {
    m_entries.push_back({entryName, effect, {}, false});
}

// The raw flag, not the record's content, marks the entry, so even an empty record is written as
// given.
void CEffectsLibraryWriter::AddRawEffect(const std::string& entryName, std::string record) {
    m_entries.push_back({entryName, {}, std::move(record), true});
}

void CEffectsLibraryWriter::WriteEmitterDefinition(CDataStream& stream, const lumet::SEmitterDefinition& definition,
                                                   uint32_t version) {
    CEmitterFieldWriter writer(stream);
    // The visitor calls the writer's methods by name, so a field kind added to the layout needs a
    // method of that name here.
    lumet::VisitEmitterDefinition(writer, definition, version);
}

void CEffectsLibraryWriter::WriteEffectRecord(CDataStream& stream, const lumet::SEffectRecord& effect,
                                              uint32_t version) {
    stream.WriteString(effect.name);
    // Emitters follow the count without separators or lengths, so one emitter written with the
    // wrong layout puts all those after it out of step.
    stream.WriteInt(static_cast<int32_t>(effect.emitters.size()));
    for (const lumet::SEmitterDefinition& emitter : effect.emitters) {
        WriteEmitterDefinition(stream, emitter, version);
    }
}

std::string CEffectsLibraryWriter::Write() const {
    CDataStream block(256);
    // Must come before the first record, so that the offsets collected below already account for
    // it.
    if (m_dictionary) {
        block.WriteHeader(false);
    }
    std::vector<uint32_t> offsets;
    for (const SEntry& entry : m_entries) {
        // Taken before the record is written, so it marks the record's start. It is a position
        // within the block, not within the file.
        offsets.push_back(static_cast<uint32_t>(block.GetPosition()));
        if (entry.raw) {
            block.WriteBytes(entry.rawRecord.data(), static_cast<int>(entry.rawRecord.size()));
        } else {
            WriteEffectRecord(block, entry.effect, m_version);
        }
    }
    // Written after all records, since their strings are known only then.
    if (m_dictionary) {
        block.WriteDictionary();
    }
    std::string bytes;
    AppendLittleEndianWord(bytes, m_version);
    AppendLittleEndianWord(bytes, 0);
    AppendLittleEndianWord(bytes, static_cast<uint32_t>(m_entries.size()));
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // An index entry is a length, the name without a terminator, and the offset: "fire" takes
        // 4 + 4 + 4 = 12 bytes.
        AppendLittleEndianWord(bytes, static_cast<uint32_t>(m_entries[i].name.size()));
        bytes += m_entries[i].name;
        AppendLittleEndianWord(bytes, offsets[i]);
    }
    AppendLittleEndianWord(bytes, static_cast<uint32_t>(block.GetSize()));
    bytes.append(block.GetData(), static_cast<size_t>(block.GetSize()));
    return bytes;
}

} // namespace tools
