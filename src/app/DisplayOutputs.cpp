/*
 * Installs the window's sound and clipboard outputs as callbacks of the core. Both callbacks do
 * nothing while no application object exists.
 */
#include "app/DisplayOutputs.h"

#include "toolkit/Outputs.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace qm {

void InstallDisplayOutputs() {
    SetSoundOutput([](const std::string &file) {
        static QPointer<QSoundEffect> sound;
        if (!QCoreApplication::instance()) return;
        // One effect is created and reused, parented to the application. The QPointer turns null
        // if the effect is deleted, and a new one is then made.
        if (!sound) sound = new QSoundEffect(QCoreApplication::instance());  // goes with the application
        sound->stop();
        sound->setSource(QUrl::fromLocalFile(QFile::decodeName(QByteArray(file.data(), qsizetype(file.size())))));
        sound->play();
    });
    SetClipboardOutput([](const std::string &text) {
        if (QGuiApplication::instance())
            if (QClipboard *cb = QGuiApplication::clipboard()) cb->setText(QString::fromUtf8(text.data(), qsizetype(text.size())));
    });
}

}  // namespace qm
