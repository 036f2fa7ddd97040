#pragma once

class CScriptManager;

// The menu-script commands of mesh previews: start and stop the linked objects of the shown object and
// switch its animation state by name. A missing preview, or one showing no object, is left alone.
void RegisterMeshPreviewCommands(CScriptManager& host);
