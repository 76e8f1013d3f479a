// The update check in the window: started after start-up or by the button, fetched on a thread of
// its own, announced by the status-bar button and a dialog (download, skip this version, later).
// The names beginning with an underscore follow the product's documented names.
#pragma once

#include "update/update_fetch.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

class QPushButton;
class QSettings;
class QStatusBar;
class QWidget;

namespace velmora {

class UpdateBridge;

class UpdateControls : public QObject {
    Q_OBJECT
public:
    UpdateControls(QSettings& settings, QPushButton* btn_update, QPushButton* btn_check_update, QStatusBar* status,
                   QWidget* dialog_parent, QObject* parent = nullptr);

    // Starts a check unless one runs; an automatic one only when the user has not turned them off.
    void _check_updates(bool manual);

    bool busy() const { return _update_busy; }
    const std::optional<UpdateInfo>& offered() const { return _update_info; }
    // Tests: where the document comes from and which certificate is trusted.
    void set_fetch_settings(UpdateFetchSettings s) { _fetch = std::move(s); }

private:
    void _on_update_result(const QVariant& info, const QString& err);
    void _show_update_dialog(std::optional<UpdateInfo> info = std::nullopt);

    QSettings& settings;
    QPushButton* btn_update;
    QPushButton* btn_check_update;
    QStatusBar* status;
    QWidget* dialog_parent;
    UpdateBridge* _update_bridge;
    UpdateFetchSettings _fetch;
    bool _update_busy = false;
    bool _update_manual = false;
    std::optional<UpdateInfo> _update_info;  // the last newer version found
};

}  // namespace velmora

Q_DECLARE_METATYPE(velmora::UpdateInfo)
