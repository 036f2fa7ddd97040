// The level's side of its interface objects: making the views, the controls layout and side, the message
// buttons and the HUD switches.
#include "Level/CLevel.h"

#include "Level/ILevelHost.h"
#include "Level/ILevelUi.h"

#include "vantor/io/IReadFile.h"
#include "vantor/io/IWriteFile.h"
#include "vantor/scene/ICameraSceneNode.h"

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
    int32_t version = 0;
    const int32_t size = file.getSize() - file.getPos();
    if (size < static_cast<int32_t>(sizeof version) || file.read(&version, sizeof version) != sizeof version ||
        version != kHudLayoutVersion) {
        return false;
    }
    if (m_ui != nullptr) {
        float scale = 1.0f;
        if (file.read(&scale, sizeof scale) != sizeof scale) {
            return false;
        }
        m_ui->BeginLayoutLoad(scale);
        return m_ui->LoadLayoutRecords(file);
    }
    // Without interface objects the records are kept as they are, for the file written back.
    std::vector<uint8_t> records(static_cast<size_t>(size) - sizeof version);
    const auto count = static_cast<int32_t>(records.size());
    if (count > 0 && file.read(records.data(), count) != count) {
        return false;
    }
    m_hudLayoutRecords = std::move(records);
    return true;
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
}

void CLevel::MeasureHudDigits(const char* digits, int32_t& width, int32_t& height) const {
    width = 0;
    height = 0;
    if (m_ui != nullptr) {
        m_ui->MeasureHudDigits(digits, width, height);
    }
}

int32_t CLevel::DrawHudDigits(const char* digits, int32_t x, int32_t y, uint8_t alignment) {
    return m_ui != nullptr ? m_ui->DrawHudDigits(digits, x, y, alignment) : -1;
}

void CLevel::SetUi(std::unique_ptr<ILevelUi> ui) {
    m_ui = std::move(ui);
}
