/*
 * Filters out two known Qt warnings and passes other messages to the handler installed before it.
 */
#include "support/quiet.h"

#include <QString>
#include <QtGlobal>

namespace support {
namespace {

QtMessageHandler g_previous = nullptr;

void Quiet(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message == QLatin1String("This plugin does not support raise()") ||
        message == QLatin1String("This plugin does not support grabbing the keyboard")) {
        return;
    }
    if (g_previous) g_previous(type, context, message);
}

}  // namespace

void QuietOffscreen() {
    // A second install would return Quiet itself as the previous handler, and it would then call
    // itself without end.
    static bool installed = false;
    if (installed) return;
    installed = true;
    g_previous = qInstallMessageHandler(Quiet);
}

}  // namespace support
