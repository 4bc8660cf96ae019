#include "TestEnd.h"

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // No test may reach a real service: connections go to loopback addresses only, in this
    // program and in every program it starts.
    setenv("QUILLMAR_LOOPBACK_ONLY", "1", 1);
    int rc = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    qm::test::RunTestEnd();
    return rc;
}
