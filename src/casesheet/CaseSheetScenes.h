#pragma once

namespace vendara {

class Storyboard;
struct AppServices;

// The case sheet screen, the destination of the consultation's "caseSheet" segue.
void registerCaseSheetScenes(Storyboard &storyboard, AppServices &services);

} // namespace vendara
