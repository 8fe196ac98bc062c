/*
 * Loads one view setting at start and saves it again on each change the view signals.
 */
#include "app/view_settings_store.h"

#include <QSettings>
#include <QString>

#include "view/quorvel_view.h"

namespace quorvel {

namespace {

const QString kMonitorAspect = QStringLiteral("Settings/MonitorAspect");

}  // namespace

void KeepViewSettings(QSettings& settings, CQuorvelView& view) {
    view.SetMonitorAspect(settings.value(kMonitorAspect, false).toBool());
    // Connected after the load, so setting the stored value does not write it back. The lambda
    // holds settings by reference, so settings must outlive the view, whose destruction ends the
    // connection.
    QObject::connect(&view, &CQuorvelView::monitorAspectChanged, &view, [&settings](bool on) {
        settings.setValue(kMonitorAspect, on);
        settings.sync();
    });
}

}  // namespace quorvel
