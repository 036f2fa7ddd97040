/*
 * Copies one light record into the light of a scene node, all in the constructor. The id, the
 * intensity and the colour are read first, then the record's kind decides which colours and
 * falloff values are set, and the volume update and the leftover record values follow for every
 * kind. Parameters that the record is too short to hold are replaced by fallbacks.
 */
#include "vantor/collada/CColladaLightSceneNode.h"

namespace vantor::collada {

namespace {

constexpr int32_t kAmbient = 0;
constexpr int32_t kPoint = 1;
constexpr int32_t kSpot = 2;
constexpr int32_t kDirectional = 3;

// The n-th float of the light's parameters, or the fallback when the record has fewer.
float parameter(const CResRef& parameters, uint32_t index, float fallback) {
    const uint8_t* data = parameters.bytes();
    // The whole float must fit in what is left: with 12 bytes, index 2 needs 12 and is read, while
    // index 3 needs 16 and gives the fallback.
    if (data == nullptr || uint64_t{index + 1} * 4 > parameters.bytesLeft()) {
        return fallback;
    }
    return decodeLittleEndian<float>(data + 4 * index);
}

} // namespace

CColladaLightSceneNode::CColladaLightSceneNode(const CColladaDatabase& database, const TResRef<SLight>& record)
    : IObject(database), m_record(record) {
    setId(m_record.get(SLight::name));
    video::CLight& light = *getLight();
    light.setIntensity(m_record.get(SLight::intensity));
    // Red is the lowest byte and alpha the highest: 0x80FF0000 gives red 0, green 0, blue 1 and
    // alpha 128 / 255, about 0.5.
    const uint32_t rgba = m_record.get(SLight::color);
    const video::SColorf color(
        static_cast<float>(rgba & 0xFF) / 255.0f, static_cast<float>((rgba >> 8) & 0xFF) / 255.0f,
        static_cast<float>((rgba >> 16) & 0xFF) / 255.0f, static_cast<float>(rgba >> 24) / 255.0f);
    const CResRef parameters = m_record.get(SLight::parameters);
    switch (m_record.get(SLight::kind)) {
    case kAmbient:
        light.setType(video::ELT_AMBIENT);
        light.setAmbientColor(color);
        light.setDiffuseColor(video::SColorf(0.0f, 0.0f, 0.0f, 0.0f));
        light.setSpecularColor(video::SColorf(0.0f, 0.0f, 0.0f, 0.0f));
        break;
    case kPoint:
    case kSpot:
        light.setType(m_record.get(SLight::kind) == kPoint ? video::ELT_POINT : video::ELT_SPOT);
        light.setDiffuseColor(color);
        light.setSpecularColor(color);
        // A record without parameters gets the attenuation (1, 0, 0).
        light.setAttenuation(core::vector3df(parameter(parameters, 0, 1.0f), parameter(parameters, 1, 0.0f),
                                             parameter(parameters, 2, 0.0f)));
        if (m_record.get(SLight::kind) == kSpot) {
            // The fallbacks are the light's present values, so a spot record with only three
            // floats keeps the cone it already had.
            light.setCone(parameter(parameters, 3, light.getInnerConeAngle()),
                          parameter(parameters, 4, light.getOuterConeAngle()),
                          parameter(parameters, 5, light.getFalloff()));
        }
        break;
    case kDirectional:
        light.setType(video::ELT_DIRECTIONAL);
        light.setDiffuseColor(color);
        light.setSpecularColor(color);
        break;
    // An unknown kind leaves the light's type and colours as they were; the steps below still run.
    default:
        break;
    }
    // Comes after the switch, once the type, attenuation and cone are settled.
    updateLightVolume();
    light.setRecordValues({m_record.get(SLight::value20), m_record.get(SLight::word24), m_record.get(SLight::byte22),
                           m_record.get(SLight::word28), m_record.get(SLight::word32), m_record.get(SLight::byte23),
                           m_record.get(SLight::word36), m_record.get(SLight::word40)});
}

} // namespace vantor::collada
