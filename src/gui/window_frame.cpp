// The visible frame of the main window: top bar, left panel, preview column, status bar and
// shortcuts, and how the parts are wired together.
#include "common/product.h"
#include "gui/no_wheel_widgets.h"
#include "common/settings_store.h"
#include "gui/styles.h"
#include "common/texts.h"
#include "gui/velmora.h"
#include "gui/bridge_bar.h"
#include "gui/corrections_controller.h"
#include "gui/export_controller.h"
#include "gui/job_controller.h"
#include "gui/picture_controller.h"
#include "gui/preview_widget.h"
#include "gui/preset_controls.h"
#include "gui/cut_path_maker.h"
#include "gui/processing_cycle.h"
#include "gui/settings_panel.h"
#include "gui/status_message.h"
#include "gui/status_texts.h"
#include "gui/top_bar.h"
#include "gui/update_controls.h"
#include "common/language.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velmora {

// Builds the visible widgets. _connect_parts hands top_bar, settings_panel, bridge_bar, preview,
// lbl_islands and btn_update to the controllers, so it relies on these members being set here
// first.
void Velmora::init_ui()
{

    auto* central = new QWidget(this);
    // Zero margins and spacing at every level, so the top bar, panel and preview meet edge to
    // edge.
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    top_bar = new TopBar(central);
    column->addWidget(top_bar);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    // settings is dereferenced here and for the bridge bar, so it must already hold a store.
    settings_panel = new SettingsPanel(*settings, central);
    body->addWidget(settings_panel);

    auto* right = new QVBoxLayout();
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    bridge_bar = new BridgeBar(*settings, central);
    // The bridge bar starts hidden and takes no height above the preview until it is shown.
    bridge_bar->hide();
    preview = new PreviewWidget(central);
    preview->setObjectName(QStringLiteral("preview"));
    preview->setText(get_strings().value(QStringLiteral("welcome")));
    right->addWidget(bridge_bar);
    // Stretch 1 here and on the right column gives the preview all spare height and width; the
    // settings panel keeps its own width.
    right->addWidget(preview, 1);
    body->addLayout(right, 1);
    column->addLayout(body, 1);
    setCentralWidget(central);

    // Status bar: permanent widgets left to right, the site link last.
    statusBar()->setStyleSheet(style::status_bar());
    statusBar()->removeWidget(site_link_label);
    // Temporary messages are drawn by their own label (the bar would paint them under the badge);
    // the bar's own drawing of them is made invisible.
    auto* message = new StatusMessage(statusBar());
    // The message label is a child of the status bar and is styled separately from the bar itself.
    message->setStyleSheet(style::status_message());
    lbl_islands = new QLabel(this);
    lbl_islands->setStyleSheet(style::islands_label());
    lbl_islands->hide();
    // The narrow-places label reuses the islands style; both stay hidden until a result gives them
    // text.
    lbl_narrow = new QLabel(this);
    lbl_narrow->setStyleSheet(style::islands_label());
    lbl_narrow->hide();
    btn_update = new QPushButton(this);
    btn_update->setCursor(Qt::PointingHandCursor);
    btn_update->setStyleSheet(style::update_button());
    btn_update->hide();
    lbl_dims = new QLabel(this);
    lbl_dims->setStyleSheet(style::dims_label());
    lbl_dims->setToolTip(T("Obraz (kadr) w pikselach → jego wymiar w eksporcie: szerokość z pola SZEROKOŚĆ mierzy cały "
                           "kadr, z marginesem.\nMotyw: wymiar samych konturów — tyle zajmie cięcie."));
    lbl_mode = new QLabel(this);
    // Holds at least 96 px whichever of the three mode texts it shows.
    lbl_mode->setMinimumWidth(96);
    lbl_mode->setStyleSheet(style::mode_label());
    // Permanent widgets sit right of temporary messages, in the order added, so the site link ends
    // up rightmost.
    for (QWidget* w : std::initializer_list<QWidget*>{lbl_islands, lbl_narrow, btn_update, lbl_dims, lbl_mode, site_link_label})
        statusBar()->addPermanentWidget(w);
    // Hidden again after adding, so these three stay out of sight whatever adding did to their
    // visibility.
    lbl_islands->hide();
    lbl_narrow->hide();
    btn_update->hide();
    site_link_label->show();

    // Each widget's object name is its member name, which findChild lookups and object-name style
    // selectors match.
    for (auto [w, name] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {lbl_islands, "lbl_islands"}, {lbl_narrow, "lbl_narrow"}, {btn_update, "btn_update"}, {lbl_dims, "lbl_dims"}, {lbl_mode, "lbl_mode"},
             {site_link_label, "site_link_label"}})
        w->setObjectName(QString::fromLatin1(name));
    // Syncs the mode label with the panel's current mode; with no picture loaded this only sets
    // the label's text.
    _on_path_mode_changed(settings_panel->path_mode());
}

// The lambdas below that read _exports and _updates run only when their signals fire, after those
// members are assigned further down.
void Velmora::_connect_parts()
{
    // Qt shows a message until it is replaced when ms is 0; otherwise it clears after ms
    // milliseconds.
    const auto show_message = [this](const QString& text, int ms) { statusBar()->showMessage(text, ms); };
    _pictures = new PictureController(
        _session, {settings.get(), top_bar, settings_panel, preview, spinner, _cycle, this, [this] { return _exports->exporting(); }}, this);
    // fit is passed on unchanged, so only the picture controller's runs may ask to fit the view.
    connect(_pictures, &PictureController::run_requested, this, [this](bool fit) { process_image(false, fit); });
    connect(_pictures, &PictureController::controls_enabled, this, &Velmora::_set_controls_enabled);
    connect(_pictures, &PictureController::message, this, show_message);
    connect(top_bar, &TopBar::import_clicked, _pictures, &PictureController::load_asset);
    connect(top_bar, &TopBar::hide_clicked, _pictures, &PictureController::clear_preview);
    connect(settings_panel, &SettingsPanel::crop_design_clicked, this, [this] {
        const RunParams p = _collect_params();
        // The crop uses the same parameters a run would get, including the bridge bar's material
        // colour.
        _pictures->crop_to_design(p, p.material_white, settings_panel->design_margin_mm());
    });
    presets = new PresetControls(top_bar, settings_panel, this, this);
    connect(presets, &PresetControls::message, this, show_message);
    connect(presets, &PresetControls::run_requested, this, [this] { process_image(false, false); });
    // Qt calls slots in connection order, so the dimension read-out updates before the rerun
    // connected next.
    connect(top_bar, &TopBar::width_changed, this, [this] { _update_dims_label(); });
    // The minimum feature width is in millimetres: another export width makes it another width in pixels.
    connect(top_bar, &TopBar::width_changed, this, [this] {
        // With no minimum feature width set, a new width changes only the read-out and starts no
        // run.
        if (settings_panel->min_feature_mm() > 0) process_image(false, false);
    });

    connect(settings_panel, &SettingsPanel::run_requested, this, [this] { process_image(false, false); });
    connect(settings_panel, &SettingsPanel::path_mode_changed, this, &Velmora::_on_path_mode_changed);
    connect(settings_panel, &SettingsPanel::check_updates_clicked, this, [this] { _updates->_check_updates(true); });
    connect(settings_panel, &SettingsPanel::message, this, show_message);

    // process_image only asks the cycle for a run; the cycle emits due when _do_process should
    // start it.
    connect(_cycle, &ProcessingCycle::due, this, &Velmora::_do_process);
    connect(_cycle, &ProcessingCycle::succeeded, this, &Velmora::_on_vectorization_done);
    connect(_cycle, &ProcessingCycle::failed, this, &Velmora::_on_vectorization_error);

    // After the window's own handlers of the width and of a run's result: the dimension read-out
    // and the result come first.
    _corrections = new CorrectionsController(_session, {top_bar, settings_panel, bridge_bar, preview, _cycle, lbl_islands, this}, this);
    connect(_corrections, &CorrectionsController::run_requested, this, [this] { process_image(false, false); });
    connect(_corrections, &CorrectionsController::message, this, show_message);
    // Connected before the window's own picture_changed handler below, so the strokes are shown
    // first.
    connect(_pictures, &PictureController::picture_changed, _corrections, &CorrectionsController::show_strokes);

    // Export gets callbacks rather than the controllers: flushing pending bridges, importing a
    // folder, and the material colour.
    _exports = new ExportController(
        _session, processed_contours, processed_geom,
        {settings.get(), top_bar, settings_panel, spinner, _cycle, this,
         [this](const std::function<void()>& again) { return _corrections->_bridge_flush(again); },
         [this] { return _pictures->import_folder(); }, [this] { return bridge_bar->material_white(); }},
        this);
    connect(_exports, &ExportController::controls_enabled, this, &Velmora::_set_controls_enabled);
    // false keeps the current cut path on screen until the new one arrives through made.
    connect(settings_panel, &SettingsPanel::kerf_changed, this, [this] { _show_cut_path(false); });
    connect(_cut_paths, &CutPathMaker::made, this, &Velmora::_on_cut_path_made);
    // A new, cropped or restored picture: the path drawn for the old one is out of place.
    connect(_pictures, &PictureController::picture_changed, this, [this] {
        // Marks the result as stale, so _show_cut_path makes no path until the next run finishes.
        _result_current = false;
        _cut_paths->clear();
        preview->set_cut_path({});
    });
    connect(_exports, &ExportController::message, this, show_message);
    connect(top_bar, &TopBar::export_clicked, _exports, &ExportController::export_format);
    connect(settings_panel, &SettingsPanel::convert_dxf_clicked, _exports, &ExportController::convert_dxf_splines);

    _jobs = new JobController(_session, {settings.get(), top_bar, settings_panel, bridge_bar, presets, _pictures, _corrections, this}, this);
    connect(_jobs, &JobController::run_requested, this, [this] { process_image(false, false); });
    connect(_jobs, &JobController::message, this, show_message);

    // findChild returns nullptr when no QPushButton named btn_check_update exists under the
    // window.
    _updates = new UpdateControls(*settings, btn_update, findChild<QPushButton*>(QStringLiteral("btn_check_update")),
                                  statusBar(), this, this);

    // Shows strokes once at start-up, before any picture_changed has fired.
    _corrections->show_strokes();
    // A presets file that fails to load is reported for 10 s; the window still opens.
    if (const auto& error = presets->load_error())
        statusBar()->showMessage(T("⚠  Nie udało się wczytać presets.json: {err}", {{"err", *error}}), 10000);
}

// Reruns only when switching to or from centre line, for example Arcs to Lines on an outline
// result gives false != false and no run, while Lines to Centerline gives true != false and a run.
void Velmora::_on_path_mode_changed(PathMode mode)
{
    // Any mode other than Arcs or Lines is labelled as centre line.
    lbl_mode->setText(mode == PathMode::Arcs    ? T("Tryb: Łuki")
                      : mode == PathMode::Lines ? T("Tryb: Odcinki")
                                                : T("Tryb: Linia środkowa"));
    // Centre lines and outlines come from different runs; arcs and lines from the same one.
    if (!_session.empty() && (mode == PathMode::Centerline) != processed_centerline) process_image(false, false);
}

void Velmora::_update_dims_label()
{
    // With no picture there is nothing to measure, so the label keeps its old text.
    if (_session.empty()) return;
    // The same read-out as a run makes.
    lbl_dims->setText(dims_text(_session.working().cols, _session.working().rows, top_bar->mm_width(),
                                contours_box(processed_contours).size()));
}

}  // namespace velmora
