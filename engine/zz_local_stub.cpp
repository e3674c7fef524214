/*
 * Gives two member functions empty bodies, so calling either does nothing.
 */
#include "kelvani/process_ag.h"
#include "kelvani/result_ag.h"
void ResultAg::GLSceneToExport() {}
void ProcessAg::CalculateAllVertices3d() {}
