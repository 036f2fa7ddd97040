#include "Screens/MenuScriptApi.h"

void RegisterMenuScriptApi() {}
