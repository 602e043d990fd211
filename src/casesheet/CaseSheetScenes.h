#pragma once

namespace vendara {

class Storyboard;
struct AppServices;

// The case sheet (the consultation's "caseSheet" segue), the estimate sheet
// ("estimationController") and the general examination form (the "tamsel" segue).
void registerCaseSheetScenes(Storyboard &storyboard, AppServices &services);

} // namespace vendara
