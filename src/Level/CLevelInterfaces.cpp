// The level's side of its interface objects: making the views, the controls layout and side, the message
// buttons and the HUD switches.
#include "Level/CLevel.h"
#include "Player/CGameCamera.h"

#include "Level/ILevelHost.h"
#include "Level/ILevelUi.h"

#include "bkf/DebugOutput.h"
#include "vantor/io/CMemoryReadFile.h"
#include "vantor/io/IReadFile.h"
#include "vantor/io/IWriteFile.h"
#include "vantor/scene/ICameraSceneNode.h"

#include <cstring>
#include <vector>

namespace {

// A controls layout is a few hundred bytes; a larger file is not one.
constexpr int32_t kMaxControlsLayoutBytes = 64 * 1024;
// Far above the scale of any screen's sheets (a few units at most).
constexpr float kMaxControlsSpriteScale = 64.0f;

// A writer that only counts what it is given: the length the current controls write.
class LayoutLengthCounter : public vantor::io::IWriteFile {
public:
    int32_t write(const void* /*buffer*/, int32_t count) override {
        m_length += count;
        return count;
    }
    void flush() override {}
    bool seek(int32_t /*position*/, bool /*relative*/) override { return false; }
    int32_t getPos() const override { return m_length; }
    const char* getFileName() const override { return "layout length"; }
    const char* getFullPath() const override { return "layout length"; }

private:
    int32_t m_length = 0;
};

} // namespace

bool CLevel::HasActiveInterface() const {
    return m_interfaceActive || (m_ui != nullptr && m_ui->HasCurrentView());
}

void CLevel::SetInterfaceActive(bool active) {
    m_interfaceActive = active;
    if (m_ui != nullptr) {
        m_ui->SetInterfaceActive(active);
    }
}

void CLevel::SetControlSchemeFlag(bool flag) {
    if (m_ui != nullptr && m_ui->HasCurrentView()) {
        m_ui->SetControlSchemeFlag(flag);
    }
}

void CLevel::SetPauseButtonHidden(bool hidden) {
    if (m_ui != nullptr) {
        m_ui->SetPauseButtonHidden(hidden);
    }
}

int32_t CLevel::GetInterfacePanelState() const {
    return m_ui != nullptr ? m_ui->GetInterfacePanelState() : 0;
}

void CLevel::ShowUseButton(bool show) {
    m_useButtonShown = show;
    if (m_ui != nullptr) {
        m_ui->ShowUseButton(show);
    }
}

void CLevel::CreateInterfaces() {
    if (m_ui == nullptr) {
        return;
    }
    m_ui->CreateViews();
    if (ILevelHost* host = GetLevelHost()) {
        host->ApplyControlsLayout();
    }
    ApplyControlsSide();
    m_ui->ShowNormalView();
}

void CLevel::ApplyControlsSide() {
    if (m_ui != nullptr) {
        m_ui->ApplyControlsSide();
    }
}

void CLevel::LayoutMessageButtons() {
    if (m_ui != nullptr) {
        m_ui->LayoutMessageButtons();
    }
}

bool CLevel::LoadControlsLayout(vantor::io::IReadFile& file) {
    // The whole layout is read and checked before any control moves: a file cut short of the current
    // controls' records, or with a scale no sheet can take, leaves every control at its place.
    const int32_t size = file.getSize() - file.getPos();
    int32_t version = 0;
    if (size < static_cast<int32_t>(sizeof version) || size > kMaxControlsLayoutBytes) {
        bkf::Printf("[level] controls layout of %d bytes refused: the controls keep their places", size);
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (file.read(bytes.data(), size) != size) {
        bkf::Printf("[level] controls layout unreadable: the controls keep their places");
        return false;
    }
    std::memcpy(&version, bytes.data(), sizeof version);
    if (version != kHudLayoutVersion) {
        return false;
    }
    if (m_ui == nullptr) {
        // Without interface objects the records are kept as they are, for the file written back.
        m_hudLayoutRecords.assign(bytes.begin() + sizeof version, bytes.end());
        return true;
    }
    // Bytes after the records are not read: only a file shorter than the records is cut.
    LayoutLengthCounter expected;
    if (!SaveControlsLayout(expected) || expected.getPos() > size) {
        bkf::Printf("[level] controls layout of %d bytes, %d expected: the controls keep their places", size,
                    expected.getPos());
        return false;
    }
    const vantor::Ptr<vantor::io::IReadFile> layout =
        vantor::io::createMemoryReadFile(bytes.data() + sizeof version, size - static_cast<int32_t>(sizeof version),
                                         "controls layout", false);
    float scale = 1.0f;
    if (layout->read(&scale, sizeof scale) != sizeof scale) {
        return false;
    }
    // The scale was the controls sheet's own: a positive factor of a screen size. Anything else (NaN, an
    // infinity, 0, a negative or huge factor) is no scale the game wrote, and would size the sheet's frames
    // past what they can hold.
    if (!(scale > 0.0f && scale <= kMaxControlsSpriteScale)) {
        bkf::Printf("[level] controls layout with the sprite scale %g refused: the controls keep their places",
                    static_cast<double>(scale));
        return false;
    }
    m_ui->BeginLayoutLoad(scale);
    return m_ui->LoadLayoutRecords(*layout);
}

bool CLevel::SaveControlsLayout(vantor::io::IWriteFile& file) {
    const int32_t version = kHudLayoutVersion;
    if (file.write(&version, sizeof version) != sizeof version) {
        return false;
    }
    if (m_ui != nullptr) {
        const float scale = m_ui->GetControlsSpriteScale();
        return file.write(&scale, sizeof scale) == sizeof scale && m_ui->SaveLayoutRecords(file);
    }
    const auto count = static_cast<int32_t>(m_hudLayoutRecords.size());
    return count == 0 || file.write(m_hudLayoutRecords.data(), count) == count;
}

void CLevel::SetHudVisible(bool visible) {
    m_hudVisible = visible;
    if (m_ui != nullptr) {
        m_ui->SetHudShield(visible);
    }
}

void CLevel::ShowHudGrenadeButton(bool shown) {
    if (m_ui != nullptr) {
        m_ui->ShowHudGrenadeButton(shown);
    }
}

void CLevel::SyncHudCamera(const vantor::scene::ICameraSceneNode* camera) {
    if (m_ui == nullptr || camera == nullptr) {
        return;
    }
    const vantor::core::vector3df position = camera->getAbsolutePosition();
    vantor::core::vector3df direction = camera->getTarget() - position;
    direction.normalize();
    m_ui->SetHudCameraView(position, direction);
    const bool shaking = m_camera != nullptr && m_camera->GetShakeRemaining() >= 1;
    m_ui->SetHudShake(shaking, shaking ? m_camera->GetShakeOffset() : vantor::core::vector3df(),
                      shaking ? m_camera->GetShakeRotation() : vantor::core::quaternion());
}

void CLevel::MeasureHudDigits(const char* digits, int32_t& width, int32_t& height) const {
    width = 0;
    height = 0;
    if (m_ui != nullptr) {
        m_ui->MeasureHudDigits(digits, width, height);
    }
}

bool CLevel::DrawInterface() {
    return m_ui != nullptr && m_ui->DrawInterface();
}

int32_t CLevel::DrawHudDigits(const char* digits, int32_t x, int32_t y, uint8_t alignment) {
    return m_ui != nullptr ? m_ui->DrawHudDigits(digits, x, y, alignment) : -1;
}

void CLevel::SetUi(std::unique_ptr<ILevelUi> ui) {
    m_ui = std::move(ui);
}
