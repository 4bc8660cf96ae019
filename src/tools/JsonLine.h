#pragma once
// A text of a JSON answer made for one memo line or list row: control characters (line
// breaks included) become blanks; anything but a string gives "".
#include <QJsonValue>

#include <string>

namespace qm {

inline std::string JsonLineText(const QJsonValue &v) {
    if (!v.isString()) return {};
    std::string s = v.toString().toStdString();
    for (char &c : s)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    return s;
}

}  // namespace qm
