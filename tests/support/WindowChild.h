#pragma once
// What the window tests share: a named control of a window, and its picture saved into
// QUILLMAR_SHOT_DIR when that names a folder.
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace qm::test {

template <class T>
T *Child(QWidget &w, const char *name) {
    T *c = w.findChild<T *>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

inline void Shot(QWidget &w, const char *file) {
    if (const char *dir = std::getenv("QUILLMAR_SHOT_DIR")) w.grab().save(QString(dir) + "/" + file);
}

}  // namespace qm::test
