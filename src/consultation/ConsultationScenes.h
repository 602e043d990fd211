#pragma once

namespace vendara {

class Storyboard;
struct AppServices;

// The consultation steps, from "symptoms" to the "caseSheet" segue.
void registerConsultationScenes(Storyboard &storyboard, AppServices &services);

} // namespace vendara
