/*
 * Gives the script host its menu commands by handing it tables that pair a global name with a C++
 * function. The screen and widget tables are spelled out here and registered first; the other
 * families are added through Register functions of their own on the same host. Scripts know a
 * command only by the name in its table, so renaming a function leaves them untouched, while
 * changing a name breaks the scripts that use it.
 */
#include "Screens/MenuScriptApi.h"

#include "Screens/MenuArmoryCommands.h"
#include "Screens/MenuCampaignCommands.h"
#include "Screens/MenuCheatCommands.h"
#include "Screens/MenuCommandTable.h"
#include "Screens/MenuLoadoutCommands.h"
#include "Screens/MenuMatchSetupCommands.h"
#include "Screens/MenuMeshPreviewCommands.h"
#include "Screens/MenuOnlineCommands.h"
#include "Screens/MenuScreenCommands.h"
#include "Screens/MenuSettingsCommands.h"
#include "Screens/MenuSlideShowCommands.h"
#include "Screens/MenuWidgetCommands.h"
#include "Script/CScriptManager.h"

#include <iterator>

namespace {

// Registered in this order; each family of commands adds its table as it is built.
constexpr SMenuCommand kScreenCommands[] = {
    {"Menu_AndroidLoginTextField", menucommands::AndroidLoginTextField},
    {"Menu_EnterCustomerCare", menucommands::EnterCustomerCare},
    {"Menu_PopState", menucommands::PopState},
    {"Menu_Update5000", menucommands::Update5000},
    {"Menu_GetAchievementIdFromSelection", menucommands::GetAchievementIdFromSelection},
    {"Menu_ExitGame", menucommands::ExitGame},
    {"Menu_GoToMenu", menucommands::GoToMenu},
    {"Menu_PopUpMenu", menucommands::PopUpMenu},
    {"Menu_ChangeMenu", menucommands::ChangeMenu},
    {"Menu_GoToMenu2d", menucommands::GoToMenu2d},
    {"Menu_GetVisitedScreensCount", menucommands::GetVisitedScreensCount},
    {"Menu_SendStateEvent", menucommands::SendStateEvent},
    {"Menu_Reset", menucommands::Reset},
    {"Menu_RefreshVisibleScreensTextures", menucommands::RefreshVisibleScreensTextures},
    {"Menu_PushMenu", menucommands::PushMenu},
    {"Menu_UpdateCurrentState", menucommands::UpdateCurrentState},
    {"Menu_SetGoToMenuEventPending", menucommands::SetGoToMenuEventPending},
    {"Menu_LoadProfile", menucommands::LoadProfile},
    {"Menu_Is1024x768Res", menucommands::Is1024x768Res},
    {"Menu_Go_To_Online_Armory", menucommands::GoToOnlineArmory},
    {"Menu_PushState", menucommands::PushState},
    {"Menu_ToggleVoiceChat", menucommands::ToggleVoiceChat},
    {"Menu_UpdateVoiceChatStatusText", menucommands::UpdateVoiceChatStatusText},
    {"Menu_InitTournamentRulesScreen", menucommands::InitTournamentRulesScreen},
    {"Menu_IsOS", menucommands::IsOS},
};

// Lua compares names by exact spelling, so an entry such as Menu_SetButtonTextID must keep its
// capitals even though the function is SetButtonTextId. One function may serve several names:
// Menu_GetButtonStringIdx and Menu_MultiOptionGetValue both run MultiOptionGetValue and so read
// their arguments and answer alike.
constexpr SMenuCommand kWidgetCommands[] = {
    {"Menu_EnableMenuObject", menucommands::EnableMenuObject},
    {"Menu_DisableMenuObject", menucommands::DisableMenuObject},
    {"Menu_ShowMenuObject", menucommands::ShowMenuObject},
    {"Menu_HideMenuObject", menucommands::HideMenuObject},
    {"Menu_IsObjectVisible", menucommands::IsObjectVisible},
    {"Menu_SetButtonEnabledState", menucommands::SetButtonEnabledState},
    {"Menu_Show3dObject", menucommands::Show3dObject},
    {"Menu_Hide3dObject", menucommands::Hide3dObject},
    {"Menu_DestroyObject", menucommands::DestroyObject},
    {"Menu_SendEvent", menucommands::SendEvent},
    {"Menu_ConstructButton", menucommands::ConstructButton},
    {"Menu_SetSwitchOnOffState", menucommands::SetSwitchOnOffState},
    {"Menu_IsSwitchOn", menucommands::IsSwitchOn},
    {"Menu_SliderSetValue", menucommands::SliderSetValue},
    {"Menu_SliderGetValue", menucommands::SliderGetValue},
    {"Menu_MultiOptionSetValue", menucommands::MultiOptionSetValue},
    {"Menu_MultiOptionGetValue", menucommands::MultiOptionGetValue},
    {"Menu_GetButtonStringIdx", menucommands::MultiOptionGetValue},
    {"Menu_GetButtonStringId", menucommands::GetButtonStringId},
    {"Menu_SetButtonTextID", menucommands::SetButtonTextId},
    {"Menu_SetButtonTextColor", menucommands::SetButtonTextColor},
    {"Menu_SetButtonTextOutlineColor", menucommands::SetButtonTextOutlineColor},
    {"Menu_SetButtonCustomString", menucommands::SetButtonCustomString},
    {"Menu_SetExtraFrame", menucommands::SetExtraFrame},
    {"Menu_SetMenuTextStringId", menucommands::SetMenuTextStringId},
    {"Menu_SetStaticTextLabel", menucommands::SetStaticTextLabel},
    {"Menu_SetStaticTextColor", menucommands::SetStaticTextColor},
    {"Menu_FormatText", menucommands::FormatText},
    {"Menu_SetText", menucommands::SetText},
    {"Menu_SetFramePreviewDisplayFrame", menucommands::SetFramePreviewDisplayFrame},
    {"Menu_SetTableCellText", menucommands::SetTableCellText},
    {"Menu_SetTableNumUsedRows", menucommands::SetTableNumUsedRows},
    {"Menu_GetTableClickedValue", menucommands::GetTableClickedValue},
    {"Menu_GetSelectedPlayerName", menucommands::GetSelectedPlayerName},
    {"Menu_GetStringFromId", menucommands::GetStringFromId},
    {"Menu_GetStringIdFromName", menucommands::GetStringIdFromName},
    {"Menu_GetFormattedString", menucommands::GetFormattedString},
};

} // namespace

void RegisterMenuScriptApi() {
    CScriptManager* host = CScriptManager::GetInstance();
    // Without a host there is nothing to register on and the call ends silently. Nothing is
    // remembered for later, so the commands stay absent until this function runs again with a host
    // in place.
    if (host == nullptr) {
        return;
    }
    // Stops the build when an entry is added or dropped without this number following; a new
    // screen command needs its row and a count of 26 together.
    static_assert(std::size(kScreenCommands) == 25);
    // The tables are constants at namespace scope, so the names and function pointers in them stay
    // valid for as long as the program runs.
    RegisterMenuCommands(*host, kScreenCommands);
    RegisterMenuCommands(*host, kWidgetCommands);
    // This family and the ones below are handed the dereferenced host and depend on the null check
    // above, so none of these calls may move before it. RegisterSettingsCommands, for one, passes
    // the host straight on with its own table.
    RegisterMatchSetupCommands(*host);
    RegisterCampaignCommands(*host);
    RegisterSettingsCommands(*host);
    RegisterSlideShowCommands(*host);
    RegisterMeshPreviewCommands(*host);
    RegisterCheatCommands(*host);
    RegisterArmoryCommands(*host);
    RegisterLoadoutCommands(*host);
    RegisterOnlineCommands(*host);
}
