#pragma once

#include <QString>

namespace lumen::test {

// Points the data and settings folders of this test process at a fresh folder of its own, so test
// programs can run side by side without seeing each other's files. Call before anything reads them.
void isolateFolders();

// Removes the application folder and the user defaults, as on a first launch.
void resetUserState();

// The folder of the real media files, or empty when it is not there.
QString testDataFolder();

// A real media file by its path inside that folder; empty when the folder is not there.
QString realFile(const QString &relative);

} // namespace lumen::test

// A Qt Test main that isolates the folders first.
#define LUMEN_TEST_MAIN(TestClass)                                                                           \
    int main(int argc, char *argv[])                                                                         \
    {                                                                                                        \
        lumen::test::isolateFolders();                                                                       \
        QGuiApplication app(argc, argv);                                                                     \
        TestClass test;                                                                                      \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
