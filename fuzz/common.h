// Shared by the fuzz targets: one QApplication on the offscreen platform, made before the first input.
#pragma once

#include <QApplication>

#include <cstdlib>

inline void FuzzApplication() {
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication* app = new QApplication(argc, argv); // lives as long as the process
    (void)app;
}
