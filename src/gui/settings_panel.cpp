/*
 * Builds the window's left panel: three tabs of controls for picture preparation, contour tracing
 * and output, plus a reset button below them. Values come back to the caller through params() and
 * the getters. Changes go out as signals: edited, run_requested, kerf_changed, path_mode_changed
 * and canny_toggled, and the buttons' click signals. Many output choices are also written straight
 * to the QSettings store the panel holds by reference. show_params sets the _applying_params flag,
 * which mutes edited and run_requested while a whole parameter set is applied. The constructor
 * builds every tab before it wires the cross-tab handlers, because those handlers reach controls
 * that live in other tabs.
 */
#include "gui/settings_panel.h"

#include "common/language.h"
#include "common/product.h"
#include "common/settings_keys.h"
#include "common/texts.h"
#include "corrections/narrow_places.h"
#include "geometry/kerf_offset.h"
#include "diagnostics/breadcrumbs.h"
#include "diagnostics/log.h"
#include "gui/controls.h"
#include "gui/log_folder.h"
#include "gui/message_box.h"
#include "gui/decimal_spin_box.h"
#include "gui/no_wheel_widgets.h"
#include "gui/palette.h"
#include "gui/styles.h"
#include "geometry/export_geometry.h"
#include "session/design_crop.h"
#include "velmora_build_config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <QScopeGuard>

#include <algorithm>

namespace velmora {

namespace {
// The accent colour shared by the action buttons made with create_btn; it is handed over as a
// Latin-1 string.
const char* const ACTION_COLOR = PAL_ACCENT_SOFT;

// A check box parented to `parent`, given the panel's common check-box style sheet.
QCheckBox* styled_check(const QString& text, QWidget* parent)
{
    auto* check = new QCheckBox(text, parent);
    check->setStyleSheet(QString::fromLatin1(CHECK_QSS));
    return check;
}
}  // namespace

// The tabs are built in order, so image is index 0, contour is 1 and output is 2. The stored tab
// index is restored next. After that, the path-mode state is applied and the edited connections
// are made. settings and txt are held for the panel's lifetime.
SettingsPanel::SettingsPanel(QSettings& store, QWidget* parent) : QFrame(parent), settings(store), txt(get_strings())
{
    QFrame* left = this;
    setObjectName(QStringLiteral("leftpanel"));
    setFixedWidth(292);
    setStyleSheet(style::left_panel());
    auto* left_layout = new QVBoxLayout(left);
    // The right margin keeps the tabs off the panel's one-pixel border, which they would paint over.
    left_layout->setContentsMargins(0, 0, 1, 10);
    left_layout->setSpacing(6);

    tabs = new QTabWidget(left);
    tabs->setDocumentMode(true);
    tabs->tabBar()->setExpanding(true);
    tabs->tabBar()->setDrawBase(false);
    tabs->setStyleSheet(style::tabs());
    // The order of these addTab calls fixes the indices that the stored UiTab value refers to and
    // that current_tab() reports.
    tabs->addTab(_build_image_tab(), T("Obraz"));
    tabs->addTab(_build_contour_tab(), T("Kontur"));
    tabs->addTab(_build_output_tab(), T("Wyjście"));
    // A missing or non-numeric stored tab leaves ok false, so the contour tab (1) opens. A stored
    // 7 is clamped to 2, the output tab.
    bool ok = false;
    const int stored_tab = read_setting(settings, SettingKey::UiTab).toInt(&ok);
    tabs->setCurrentIndex(ok ? std::clamp(stored_tab, 0, 2) : 1);
    left_layout->addWidget(tabs, 1);

    // The panel does not reset anything itself; a click is only passed on as
    // reset_defaults_clicked.
    btn_reset_defaults = new QPushButton(T("↺  Przywróć domyślne"), left);
    btn_reset_defaults->setToolTip(T("Przywraca fabryczne ustawienia wektoryzacji (szerokość bez zmian)."));
    btn_reset_defaults->setCursor(Qt::PointingHandCursor);
    btn_reset_defaults->setStyleSheet(style::reset_defaults_button());
    connect(btn_reset_defaults, &QPushButton::clicked, this, &SettingsPanel::reset_defaults_clicked);
    auto* reset_row = new QHBoxLayout();
    reset_row->setContentsMargins(12, 0, 12, 0);
    reset_row->addWidget(btn_reset_defaults);
    left_layout->addLayout(reset_row);

    // Runs once, after all three tabs exist, because it reads the radio buttons and changes
    // sld_epsilon, spin_max_stroke and the epsilon label. The output tab sets the stored mode
    // before it connects the radio handlers, so this call is what brings the dependent controls
    // into line with that mode.
    _on_path_mode_changed();
    // edited fires on every change to these sliders, except while show_params is applying values.
    // These sliders also ask for runs through _slider or request_runs_from, so one user drag can
    // produce both edited and run_requested.
    for (QSlider* s : {sld_bw_thresh, sld_brightness, sld_contrast, sld_blur, sld_thresh, sld_block, sld_canny_lo,
                       sld_canny_hi, sld_smooth, sld_epsilon, sld_min_area})
        connect(s, &QSlider::valueChanged, this, [this] { if (!_applying_params) emit edited(); });
    // Of the radio buttons, only rb_arcs is listened to here.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{chk_adaptive, chk_canny, chk_invert, rb_arcs})
        connect(b, &QAbstractButton::toggled, this, [this] { if (!_applying_params) emit edited(); });
    // Connected after the combo's items were added, so filling the list emits no edited signal.
    connect(combo_bw_method, &QComboBox::currentIndexChanged, this, [this] { if (!_applying_params) emit edited(); });

    // Object names for the window's tests and style.
    for (auto [w, name] : std::initializer_list<std::pair<QWidget*, const char*>>{
             {tabs, "tabs"}, {btn_reset_defaults, "btn_reset_defaults"}, {combo_bw_method, "combo_bw_method"},
             {_bw_thresh_label, "_bw_thresh_label"}, {sld_bw_thresh, "sld_bw_thresh"}, {sld_brightness, "sld_brightness"},
             {sld_contrast, "sld_contrast"}, {sld_blur, "sld_blur"}, {chk_invert, "chk_invert"}, {btn_denoise, "btn_denoise"},
             {btn_full_img, "btn_full_img"}, {btn_crop_design, "btn_crop_design"}, {spin_design_margin, "spin_design_margin"},
             {sld_thresh, "sld_thresh"}, {chk_adaptive, "chk_adaptive"},
             {sld_block, "sld_block"}, {_block_label, "_block_label"}, {chk_canny, "chk_canny"},
             {sld_canny_lo, "sld_canny_lo"}, {_canny_lo_label, "_canny_lo_label"}, {sld_canny_hi, "sld_canny_hi"},
             {_canny_hi_label, "_canny_hi_label"}, {sld_smooth, "sld_smooth"}, {sld_epsilon, "sld_epsilon"},
             {_epsilon_label, "_epsilon_label"}, {sld_min_area, "sld_min_area"}, {rb_arcs, "rb_arcs"},
             {rb_lines, "rb_lines"}, {rb_centerline, "rb_centerline"}, {spin_max_stroke, "spin_max_stroke"}, {lbl_path_hint, "lbl_path_hint"}, {btn_convert_dxf, "btn_convert_dxf"},
             {btn_logs, "btn_logs"}, {btn_check_update, "btn_check_update"}, {chk_update_auto, "chk_update_auto"},
             {combo_lang, "combo_lang"}})
        w->setObjectName(QString::fromLatin1(name));
}

// Creates a slider in `layout` from the range's limits, starting at the range's value in
// DEFAULT_PARAMS. Its run requests go through _request_run, so applying a whole parameter set does
// not start runs.
QSlider* SettingsPanel::_slider(QVBoxLayout* layout, const QString& name, const SettingRange& range)
{
    QSlider* s = create_slider(layout, name, range.min, range.max, range.get(DEFAULT_PARAMS), this);
    request_runs_from(s, [this] { _request_run(); });
    return s;
}

// The single gate for run_requested: while show_params is applying values, nothing is emitted.
void SettingsPanel::_request_run()
{
    if (!_applying_params) emit run_requested();
}

// Reads the current state of every control into a fresh VectorParams. Slider values are always
// inside their slider's range. Hidden controls, such as the Canny sliders while edge mode is off,
// still give their last values.
VectorParams SettingsPanel::params() const
{
    VectorParams p;
    p.invert = chk_invert->isChecked();
    p.brightness = sld_brightness->value();
    p.contrast = sld_contrast->value();
    p.blur = sld_blur->value();
    p.canny_lo = sld_canny_lo->value();
    p.canny_hi = sld_canny_hi->value();
    p.block = sld_block->value();
    p.thresh = sld_thresh->value();
    p.smooth = sld_smooth->value();
    p.epsilon = sld_epsilon->value();
    p.min_area = sld_min_area->value();
    p.bw_thresh = sld_bw_thresh->value();
    p.canny = chk_canny->isChecked();
    p.adaptive = chk_adaptive->isChecked();
    p.bw_method = static_cast<GreyMethod>(combo_bw_method->currentIndex());  // the list is in GreyMethod order
    p.path_mode = path_mode();
    return p;
}

// Puts a whole parameter set into the controls. edited and run_requested stay silent throughout,
// so the caller decides whether a run follows.
void SettingsPanel::show_params(const VectorParams& p)
{
    // Cleared however this ends: a control that throws must not leave the panel mute.
    _applying_params = true;
    const auto done = qScopeGuard([this] { _applying_params = false; });
    // Each slider clamps to its own range.
    for (auto [slider, value] : std::initializer_list<std::pair<QSlider*, int>>{
             {sld_blur, p.blur}, {sld_thresh, p.thresh}, {sld_block, p.block}, {sld_canny_lo, p.canny_lo},
             {sld_canny_hi, p.canny_hi}, {sld_smooth, p.smooth}, {sld_epsilon, p.epsilon}, {sld_min_area, p.min_area},
             {sld_bw_thresh, p.bw_thresh}, {sld_brightness, p.brightness}, {sld_contrast, p.contrast}})
        slider->setValue(value);
    // Adaptive threshold and edge mode are never both on: asked for both, adaptive wins.
    chk_canny->setChecked(false);
    // Both boxes are cleared first, and then at most one is checked. Each toggle handler shows or
    // hides its own sliders. canny_toggled is not gated by _applying_params, so listeners still
    // hear it when the edge box changes here.
    chk_adaptive->setChecked(false);
    if (p.adaptive) chk_adaptive->setChecked(true);
    else if (p.canny) chk_canny->setChecked(true);
    // A mode number outside the list is clamped. For example, 9 with five items selects the last
    // item, index 4.
    combo_bw_method->setCurrentIndex(std::clamp(static_cast<int>(p.bw_method), 0, combo_bw_method->count() - 1));
    chk_invert->setChecked(p.invert);
    (p.path_mode == PathMode::Lines ? rb_lines : p.path_mode == PathMode::Centerline ? rb_centerline : rb_arcs)->setChecked(true);
}

// The checked radio button decides. Centre line is tested first, and rb_centerline is
// null-checked. With neither centre line nor arcs checked, the result is Lines.
PathMode SettingsPanel::path_mode() const
{
    if (rb_centerline && rb_centerline->isChecked()) return PathMode::Centerline;
    return rb_arcs->isChecked() ? PathMode::Arcs : PathMode::Lines;
}

double SettingsPanel::max_stroke_mm() const
{
    return spin_max_stroke->value();
}

void SettingsPanel::set_max_stroke_mm(double mm)
{
    // Goes through the spin box's valueChanged handler, which stores the value and asks for a run
    // in centre-line mode.
    spin_max_stroke->setValue(mm);
}

ExportProfile SettingsPanel::export_profile() const
{
    // A stored key that matches no profile falls back to Standard.
    return export_profile_for_key(combo_profile->currentData().toString()).value_or(ExportProfile::Standard);
}

double SettingsPanel::chord_tolerance_mm() const
{
    return spin_chord->value();
}

void SettingsPanel::set_export_profile(ExportProfile profile, double chord_tol_mm)
{
    // findData gives -1 for an unknown key, and std::max turns that into the first entry. The
    // chord value is clamped by the spin box's range.
    combo_profile->setCurrentIndex(std::max(0, combo_profile->findData(export_profile_key(profile))));
    spin_chord->setValue(chord_tol_mm);
}

double SettingsPanel::design_margin_mm() const
{
    return spin_design_margin->value();
}

double SettingsPanel::snap_diameter_mm() const
{
    return spin_snap_diameter->value();
}

void SettingsPanel::set_snap_diameter_mm(double mm)
{
    // The change handler writes the new diameter to the settings store.
    spin_snap_diameter->setValue(mm);
}

bool SettingsPanel::check_exports() const
{
    return chk_check_export->isChecked();
}

double SettingsPanel::min_feature_mm() const
{
    return spin_min_feature->value();
}

// Gives the spin box's value only when a width has been stored. nullopt means the width still
// follows the kerf.
std::optional<double> SettingsPanel::chosen_min_feature_mm() const
{
    const QVariant stored = read_setting(settings, SettingKey::MinFeatureMm);
    return stored.isValid() ? std::optional<double>(spin_min_feature->value()) : std::nullopt;
}

// nullopt removes the stored width and shows the width derived from the kerf. The spin box is
// blocked while it changes, so this method requests the run itself.
void SettingsPanel::set_min_feature_mm(std::optional<double> mm)
{
    if (!mm) {
        settings.remove(setting_name(SettingKey::MinFeatureMm));
        const QSignalBlocker quiet(spin_min_feature);  // its handler would store it again
        spin_min_feature->setValue(min_feature_width_mm(std::nullopt, spin_kerf->value()));
        _request_run();
        return;
    }
    // Its change handler stores it: from now on it no longer follows the kerf.
    if (spin_min_feature->value() == *mm) write_setting(settings, SettingKey::MinFeatureMm, *mm);
    spin_min_feature->setValue(*mm);
}

double SettingsPanel::kerf_mm() const
{
    return spin_kerf->value();
}

void SettingsPanel::set_kerf_mm(double mm)
{
    // The kerf handler runs: it stores the value, updates a following minimum width, emits
    // kerf_changed and may request a run.
    spin_kerf->setValue(mm);
}

// Builds the kerf and minimum-width boxes. Both are persisted on every change, and the minimum
// width tracks the kerf until it has a stored value of its own.
void SettingsPanel::_build_cutting_section(QVBoxLayout* layout)
{
    layout->addWidget(create_side_label(T("CIĘCIE"), this));
    layout->addSpacing(4);
    auto* kerf_label = new QLabel(T("Szerokość cięcia (kerf) [mm]"), this);
    kerf_label->setStyleSheet(style::chord_label());
    layout->addWidget(kerf_label);
    spin_kerf = new NoWheelDecimalSpinBox(this);
    spin_kerf->setObjectName(QStringLiteral("spin_kerf"));
    spin_kerf->setDecimals(2);
    spin_kerf->setRange(0.0, MAX_KERF_MM);
    spin_kerf->setSingleStep(0.05);
    spin_kerf->setSpecialValueText(T("bez korekty"));
    // A missing key reads as 0.0, which the box shows as its special text (0 means no correction).
    spin_kerf->setValue(read_setting(settings, SettingKey::KerfMm).toDouble());
    spin_kerf->setToolTip(T("Tyle materiału zabiera wiązka lub frez (laser: zwykle 0,1–0,3 mm). Każdy zamknięty kontur\n"
                            "eksportu leży o połowę tej szerokości poza materiałem: części rosną, otwory maleją, łuki\n"
                            "zostają łukami. Kontury węższe niż cięcie są pomijane z ostrzeżeniem. 0 — bez korekty."));
    layout->addWidget(spin_kerf);
    auto* label = new QLabel(T("Najwęższy detal [mm]"), this);
    label->setStyleSheet(style::chord_label());
    layout->addWidget(label);
    spin_min_feature = new NoWheelDecimalSpinBox(this);  // inside a scrolling page
    spin_min_feature->setObjectName(QStringLiteral("spin_min_feature"));
    spin_min_feature->setDecimals(2);
    spin_min_feature->setRange(0.0, MAX_MIN_FEATURE_MM);
    spin_min_feature->setSingleStep(0.05);
    spin_min_feature->setSpecialValueText(T("bez sprawdzania"));
    // The starting width comes from min_feature_width_mm, either with the stored width or with
    // nullopt and the kerf. This is why spin_kerf must already hold its stored value here.
    const QVariant stored = read_setting(settings, SettingKey::MinFeatureMm);
    spin_min_feature->setValue(
        min_feature_width_mm(stored.isValid() ? std::optional<double>(stored.toDouble()) : std::nullopt, spin_kerf->value()));
    spin_min_feature->setToolTip(
        T("Materiał lub szczelina między konturami węższe niż ta szerokość przepalą się albo nie dadzą się\nwyciąć: na podglądzie "
          "zaznaczają je różowe kółka, a pasek stanu je liczy. 0 — bez sprawdzania."));
    layout->addWidget(spin_min_feature);
    // Every change to the minimum width, made by hand or by setValue without a blocker, stores it.
    // From then on it no longer follows the kerf.
    connect(spin_min_feature, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        write_setting(settings, SettingKey::MinFeatureMm, v);
        _request_run();
    });
    // The narrowest feature follows the kerf until the user sets one; the cut path is drawn anew.
    connect(spin_kerf, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        write_setting(settings, SettingKey::KerfMm, v);
        if (!read_setting(settings, SettingKey::MinFeatureMm).isValid()) {
            const QSignalBlocker quiet(spin_min_feature);
            spin_min_feature->setValue(v);
        }
        emit kerf_changed(v);
        if (!read_setting(settings, SettingKey::MinFeatureMm).isValid()) _request_run();
    });
}

// Builds the export-profile combo, the chord-tolerance and circle-snap boxes (each shown for only
// one profile), and the check-after-save box.
void SettingsPanel::_build_profile_section(QVBoxLayout* layout)
{
    layout->addWidget(create_side_label(T("PROFIL EKSPORTU"), this));
    layout->addSpacing(4);
    combo_profile = new NoWheelComboBox(this);
    combo_profile->setObjectName(QStringLiteral("combo_profile"));
    combo_profile->setStyleSheet(combo_qss());
    // Each item carries its profile key as data. The stored key is matched against that data, and
    // an unknown key (-1) falls back to index 0.
    for (const ExportProfileInfo& p : export_profiles())
        combo_profile->addItem(export_profile_name(p.profile), QString::fromLatin1(p.key));
    combo_profile->setToolTip(
        T("Standardowy: łuki lub odcinki, jak wybrano wyżej; DXF R2000.\nDXF R12: te same kontury w pliku R12 "
          "(POLYLINE/VERTEX) dla starszych sterowników.\nTylko odcinki: żadnych łuków w żadnym formacie, odchyłka "
          "cięciwy w milimetrach.\nScalone łuki: najmniej łuków i odcinków, dopasowanych do krawędzi rysunku — okrągłe kształty jako okręgi."));
    const int stored = combo_profile->findData(read_setting(settings, SettingKey::ExportProfile).toString());
    combo_profile->setCurrentIndex(std::max(0, stored));
    layout->addWidget(combo_profile);

    lbl_chord = new QLabel(T("Odchyłka cięciwy [mm]"), this);
    lbl_chord->setStyleSheet(style::chord_label());
    layout->addWidget(lbl_chord);
    spin_chord = new NoWheelDecimalSpinBox(this);  // inside a scrolling page
    spin_chord->setObjectName(QStringLiteral("spin_chord"));
    spin_chord->setDecimals(3);
    spin_chord->setRange(MIN_CHORD_TOL_MM, MAX_CHORD_TOL_MM);
    spin_chord->setSingleStep(0.005);
    // A missing key reads as 0.0, and QDoubleSpinBox::setValue pulls it up to MIN_CHORD_TOL_MM.
    spin_chord->setValue(read_setting(settings, SettingKey::ChordTolMm).toDouble());
    spin_chord->setToolTip(T("Jak daleko odcinek może odejść od krzywej w profilu „Tylko odcinki”."));
    layout->addWidget(spin_chord);

    // Holes scanned from a paper drawing come out a few hundredths off their drawn size; a
    // drawing's holes have round diameters.
    lbl_snap = new QLabel(T("Zaokrąglij średnice okręgów [mm]"), this);
    lbl_snap->setStyleSheet(style::chord_label());
    layout->addWidget(lbl_snap);
    spin_snap_diameter = new NoWheelDecimalSpinBox(this);
    spin_snap_diameter->setObjectName(QStringLiteral("spin_snap_diameter"));
    spin_snap_diameter->setDecimals(3);
    // 0 is off; three decimals hold the smallest step, MIN_SNAP_DIAMETER_MM.
    spin_snap_diameter->setRange(0.0, MAX_SNAP_DIAMETER_MM);
    spin_snap_diameter->setSingleStep(0.1);
    spin_snap_diameter->setSpecialValueText(T("wył."));
    // The stored diameter is clamped before it is shown; a missing key gives 0, which the box
    // shows as off.
    spin_snap_diameter->setValue(std::clamp(read_setting(settings, SettingKey::SnapDiameterMm).toDouble(), 0.0, MAX_SNAP_DIAMETER_MM));
    spin_snap_diameter->setToolTip(T("Średnica każdego rozpoznanego okręgu zaokrąglona do tego kroku, np. 0,1 mm dla "
                                     "rysunku zeskanowanego z papieru; środek zostaje. 0 — bez zaokrąglania."));
    layout->addWidget(spin_snap_diameter);
    // Only stored; no signal or run follows a change of the snap step.
    connect(spin_snap_diameter, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { write_setting(settings, SettingKey::SnapDiameterMm, v); });

    // Shows the chord rows only for the Lines profile and the snap rows only for Refined, so that
    // at most one pair is visible. The handler below captures this lambda by value.
    const auto show_chord = [this] {
        const bool lines = export_profile() == ExportProfile::Lines;
        lbl_chord->setVisible(lines);
        spin_chord->setVisible(lines);
        // Circles are recognised in the refined profile.
        const bool refined = export_profile() == ExportProfile::Refined;
        lbl_snap->setVisible(refined);
        spin_snap_diameter->setVisible(refined);
    };
    // Applied once at build time, so the rows match the stored profile before any change is made.
    show_chord();
    // Stores the new key, updates which rows are visible, and rebuilds the epsilon tooltips, which
    // name the Lines and Refined profiles.
    connect(combo_profile, &QComboBox::currentIndexChanged, this, [this, show_chord] {
        write_setting(settings, SettingKey::ExportProfile, combo_profile->currentData().toString());
        show_chord();
        _epsilon_label_refresh();
    });
    connect(spin_chord, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { write_setting(settings, SettingKey::ChordTolMm, v); });

    chk_check_export = styled_check(T("Sprawdź zapisany plik"), this);
    chk_check_export->setObjectName(QStringLiteral("chk_check_export"));
    chk_check_export->setToolTip(T("Po zapisie odczytuje plik z powrotem i podaje największe odchylenie od "
                                   "śledzonych krzywych w milimetrach."));
    // A missing key reads as false, so the check is off.
    chk_check_export->setChecked(read_setting(settings, SettingKey::ExportCheck).toBool());
    connect(chk_check_export, &QCheckBox::toggled, this,
            [this](bool on) { write_setting(settings, SettingKey::ExportCheck, on); });
    layout->addWidget(chk_check_export);
}

int SettingsPanel::current_tab() const
{
    return tabs->currentIndex();
}

void SettingsPanel::set_actions_enabled(bool enabled)
{
    // Only these four action buttons change; sliders, check boxes and the reset button keep their
    // state.
    for (QPushButton* b : {btn_denoise, btn_full_img, btn_crop_design, btn_convert_dxf}) b->setEnabled(enabled);
}


// Builds the picture-preparation tab: the grey-conversion method with its threshold slider,
// brightness, contrast, blur, invert, and the denoise, restore and crop-to-design buttons.
QWidget* SettingsPanel::_build_image_tab()
{
    auto [page, layout] = _make_tab(this);
    layout->addWidget(create_side_label(T("KOLOR → B&W"), this));
    combo_bw_method = new NoWheelComboBox(this);
    combo_bw_method->setStyleSheet(combo_qss());
    // params() casts the current index straight to GreyMethod, so the order of this list must
    // match that enum.
    combo_bw_method->addItems({T("Luminancja (naturalny)"), T("Próg (czarno-biały)"), T("Kanał R (czerwony)"),
                               T("Kanał G (zielony)"), T("Kanał B (niebieski)")});
    connect(combo_bw_method, &QComboBox::currentIndexChanged, this, &SettingsPanel::_on_bw_method_changed);
    layout->addWidget(combo_bw_method);

    // The B&W threshold slider is made by hand: its label reads differently from create_slider's.
    _bw_thresh_label = new QLabel(T("Próg B&W: {v}", {{"v", DEFAULT_PARAMS.bw_thresh}}), this);
    _bw_thresh_label->setStyleSheet(style::slider_label());
    sld_bw_thresh = new NoWheelSlider(Qt::Horizontal, this);
    sld_bw_thresh->setStyleSheet(QString::fromLatin1(SLIDER_QSS));
    sld_bw_thresh->setRange(setting_ranges::bw_thresh.min, setting_ranges::bw_thresh.max);
    sld_bw_thresh->setValue(DEFAULT_PARAMS.bw_thresh);
    connect(sld_bw_thresh, &QSlider::valueChanged, this, [this](int v) { _bw_thresh_label->setText(T("Próg B&W: {v}", {{"v", v}})); });
    request_runs_from(sld_bw_thresh, [this] { _request_run(); });
    layout->addWidget(_bw_thresh_label);
    layout->addWidget(sld_bw_thresh);
    _bw_thresh_label->hide();
    sld_bw_thresh->hide();

    layout->addSpacing(6);
    layout->addWidget(create_divider(this));
    layout->addWidget(create_side_label(T("KOREKTA OBRAZU"), this));
    // Caption texts are looked up in the txt table by key.
    sld_brightness = _slider(layout, txt.value(QStringLiteral("brightness")), setting_ranges::brightness);
    sld_contrast = _slider(layout, txt.value(QStringLiteral("contrast")), setting_ranges::contrast);
    sld_blur = _slider(layout, txt.value(QStringLiteral("edge")), setting_ranges::blur);
    sld_blur->setToolTip(T("Rozmycie Gaussa przed binaryzacją — pomaga przy skanach i zdjęciach."));
    layout->addSpacing(6);
    chk_invert = styled_check(txt.value(QStringLiteral("invert")), this);
    // Asks for a run on each change; the constructor connects edited separately through toggled.
    connect(chk_invert, &QCheckBox::stateChanged, this, [this] { _request_run(); });
    layout->addWidget(chk_invert);
    layout->addSpacing(8);
    // The denoise, restore and crop buttons only emit signals; the panel changes no picture
    // itself.
    btn_denoise = create_btn(txt.value(QStringLiteral("denoise")), QString::fromLatin1(ACTION_COLOR), this);
    btn_denoise->setToolTip(T("Jednorazowy filtr medianowy — usuwa plamki i artefakty JPEG.\nMożna klikać wielokrotnie."));
    connect(btn_denoise, &QPushButton::clicked, this, &SettingsPanel::denoise_clicked);
    layout->addWidget(btn_denoise);
    layout->addSpacing(4);
    btn_full_img = create_btn(txt.value(QStringLiteral("reset")), QString::fromLatin1(ACTION_COLOR), this);
    btn_full_img->setToolTip(T("Przywraca cały wczytany obraz — cofa kadrowanie i „Usuń szum”.\nUstawienia suwaków i "
                               "szerokość bez zmian."));
    connect(btn_full_img, &QPushButton::clicked, this, &SettingsPanel::restore_clicked);
    layout->addWidget(btn_full_img);
    layout->addSpacing(4);
    // Cropping to the design, and beside it the margin kept around it.
    auto* design_row = new QHBoxLayout();
    design_row->setSpacing(6);
    btn_crop_design = create_btn(T("✂  PRZYTNIJ DO MOTYWU"), QString::fromLatin1(ACTION_COLOR), this);
    btn_crop_design->setToolTip(T("Kadruje obraz do prostokąta obejmującego materiał, z marginesem obok.\nSzerokość w "
                                  "eksporcie mierzy wtedy motyw, a nie kartkę; „Przywróć cały obraz” to cofa."));
    connect(btn_crop_design, &QPushButton::clicked, this, &SettingsPanel::crop_design_clicked);
    spin_design_margin = new NoWheelDecimalSpinBox(this);  // inside a scrolling page
    spin_design_margin->setDecimals(1);
    spin_design_margin->setRange(0.0, MAX_DESIGN_MARGIN_MM);
    spin_design_margin->setSingleStep(0.5);
    spin_design_margin->setSuffix(QStringLiteral(" mm"));
    // A missing key gives 0 mm of margin, and larger stored values are clamped to
    // MAX_DESIGN_MARGIN_MM.
    spin_design_margin->setValue(std::clamp(read_setting(settings, SettingKey::DesignMarginMm).toDouble(), 0.0, MAX_DESIGN_MARGIN_MM));
    spin_design_margin->setToolTip(T("Margines wokół motywu przy przycinaniu do motywu"));
    spin_design_margin->setFixedWidth(84);
    connect(spin_design_margin, &QDoubleSpinBox::valueChanged, this,
            [this](double v) { write_setting(settings, SettingKey::DesignMarginMm, v); });
    design_row->addWidget(btn_crop_design, 1);
    design_row->addWidget(spin_design_margin);
    layout->addLayout(design_row);
    layout->addStretch(1);
    return page;
}

// Builds the tracing tab: the threshold, and then two mutually exclusive modes with their own
// sliders. Adaptive threshold has a block slider, and edge mode has lower and upper thresholds.
// Smoothing, epsilon and minimum-area sliders follow.
QWidget* SettingsPanel::_build_contour_tab()
{
    auto [page, layout] = _make_tab(this);
    QString caption = txt.value(QStringLiteral("params"));
    // One trailing colon is dropped from the looked-up caption, so the side label shows the word
    // alone.
    if (caption.endsWith(u':')) caption.chop(1);
    layout->addWidget(create_side_label(caption, this));
    sld_thresh = _slider(layout, txt.value(QStringLiteral("thresh")), setting_ranges::thresh);
    sld_thresh->setToolTip(T("0 = automatyczny próg (Otsu)."));
    layout->addSpacing(6);

    chk_adaptive = styled_check(T("Próg adaptacyjny (detale)"), this);
    chk_adaptive->setToolTip(T("Adaptacyjny próg — każdy fragment obrazu ma własny próg.\nLepiej wykrywa małe detale przy "
                               "niejednolitym kontraście."));
    layout->addWidget(chk_adaptive);
    // The block slider and its label stay hidden until the adaptive box is checked.
    sld_block = _slider(layout, T("Blok adaptacyjny"), setting_ranges::block);
    _block_label = slider_label(layout, sld_block);
    sld_block->hide();
    _block_label->hide();

    chk_canny = styled_check(T("Tryb krawędzi (Canny)"), this);
    chk_canny->setToolTip(T("Canny — wykrywa dokładną granicę jasny/ciemny.\nLinie siedzą precyzyjnie na krawędzi, nie w "
                            "środku przejścia."));
    layout->addWidget(chk_canny);
    sld_canny_lo = _slider(layout, T("Canny dolny próg"), setting_ranges::canny_lo);
    _canny_lo_label = slider_label(layout, sld_canny_lo);
    sld_canny_hi = _slider(layout, T("Canny górny próg"), setting_ranges::canny_hi);
    _canny_hi_label = slider_label(layout, sld_canny_hi);
    for (QWidget* w : std::initializer_list<QWidget*>{sld_canny_lo, _canny_lo_label, sld_canny_hi, _canny_hi_label}) w->hide();
    // These two handlers keep adaptive and edge mode exclusive: checking one unchecks the other.
    connect(chk_adaptive, &QCheckBox::stateChanged, this, &SettingsPanel::_on_adaptive_toggle);
    connect(chk_canny, &QCheckBox::stateChanged, this, &SettingsPanel::_on_canny_toggle);

    layout->addSpacing(6);
    layout->addWidget(create_divider(this));
    sld_smooth = _slider(layout, txt.value(QStringLiteral("path")), setting_ranges::smooth);
    sld_smooth->setToolTip(T("Morfologiczne wygładzanie maski (zamknięcie + otwarcie)."));
    sld_epsilon = _slider(layout, txt.value(QStringLiteral("epsilon")), setting_ranges::epsilon);
    _epsilon_label = slider_label(layout, sld_epsilon);
    // Each epsilon change rewrites the label through _epsilon_label_refresh, which puts the value
    // in the text.
    connect(sld_epsilon, &QSlider::valueChanged, this, [this] { _epsilon_label_refresh(); });
    sld_min_area = _slider(layout, txt.value(QStringLiteral("filter")), setting_ranges::min_area);
    sld_min_area->setToolTip(T("Pomija kontury mniejsze niż podana powierzchnia [px²]."));
    layout->addStretch(1);
    return page;
}

// Builds the output tab: path mode, the widest-stroke limit, the export-profile and cutting
// sections, the zero-point note, DXF conversion, the log and update buttons, and the language
// selector.
QWidget* SettingsPanel::_build_output_tab()
{
    auto [page, layout] = _make_tab(this);
    layout->addWidget(create_side_label(T("TRYB ŚCIEŻKI"), this));
    layout->addSpacing(4);
    rb_arcs = new QRadioButton(T("Łuki (zalecane)"), this);
    rb_arcs->setStyleSheet(QString::fromLatin1(RADIO_QSS));
    rb_arcs->setToolTip(T("Krzywe zapisywane jako prawdziwe łuki.\nPłynny ruch głowicy — bez szarpania stołu, mniejszy "
                          "plik.\nDXF: łuki w polilinii, SVG: łuki (A), PLT: łuki (AA)."));
    rb_lines = new QRadioButton(T("Odcinki (starsze sterowniki)"), this);
    rb_lines->setStyleSheet(QString::fromLatin1(RADIO_QSS));
    rb_lines->setToolTip(T("Krzywe rozbite na krótkie odcinki.\nTylko dla programów, które nie czytają łuków z DXF/SVG/PLT."));
    rb_centerline = new QRadioButton(T("Linia środkowa"), this);
    rb_centerline->setStyleSheet(QString::fromLatin1(RADIO_QSS));
    rb_centerline->setToolTip(T("Jedna ścieżka środkiem każdej linii zamiast jej obrysu.\nGrawerowanie, ploter z pisakiem, "
                                "nóż wleczony, znakowanie tekstu."));
    // The stored choice is shown before the handler is connected.
    switch (path_mode_for_key(read_setting(settings, SettingKey::PathMode).toString()).value_or(PathMode::Arcs)) {
    case PathMode::Lines: rb_lines->setChecked(true); break;
    case PathMode::Centerline: rb_centerline->setChecked(true); break;
    // A missing or unknown stored key selects arcs.
    default: rb_arcs->setChecked(true); break;
    }
    // Only the button turned on reports: by then the one turned off is off.
    for (QRadioButton* b : {rb_arcs, rb_lines, rb_centerline})
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on) _on_path_mode_changed();
        });
    layout->addWidget(rb_arcs);
    layout->addWidget(rb_lines);
    layout->addWidget(rb_centerline);
    auto* stroke_label = new QLabel(T("Najszersza kreska [mm]"), this);
    stroke_label->setStyleSheet(style::chord_label());
    layout->addWidget(stroke_label);
    // The widest-stroke limit is enabled only in centre-line mode (see _on_path_mode_changed); 0
    // means no limit.
    spin_max_stroke = new NoWheelDecimalSpinBox(this);  // inside a scrolling page
    spin_max_stroke->setDecimals(2);
    spin_max_stroke->setRange(0.0, MAX_MM_WIDTH);
    spin_max_stroke->setSingleStep(0.5);
    spin_max_stroke->setSpecialValueText(T("bez ograniczenia"));
    spin_max_stroke->setValue(read_setting(settings, SettingKey::MaxStrokeMm).toDouble());
    spin_max_stroke->setToolTip(T("Linia środkowa: obszary szersze niż ta szerokość to wypełnienia, nie kreski —\nnie dostają "
                                  "ścieżki, a pasek stanu je liczy. 0 — bez ograniczenia."));
    layout->addWidget(spin_max_stroke);
    // Always stored, but a run is requested only in centre-line mode, the one mode whose result
    // depends on it.
    connect(spin_max_stroke, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        write_setting(settings, SettingKey::MaxStrokeMm, v);
        if (path_mode() == PathMode::Centerline) _request_run();
    });
    lbl_path_hint = new QLabel(T("Łuki: płynny ruch lasera, mniejszy plik.\nOdcinki: tylko gdy program nie czyta łuków.\n"
                                 "Linia środkowa: jedna ścieżka środkiem każdej kreski — grawerowanie, ploter, znakowanie."),
                               this);
    lbl_path_hint->setWordWrap(true);
    lbl_path_hint->setStyleSheet(style::path_hint());
    layout->addWidget(lbl_path_hint);

    layout->addSpacing(10);
    layout->addWidget(create_divider(this));
    // Built here so that combo_profile exists before the first call to _epsilon_label_refresh that
    // looks at the profile.
    _build_profile_section(layout);

    layout->addSpacing(10);
    layout->addWidget(create_divider(this));
    _build_cutting_section(layout);

    layout->addSpacing(10);
    layout->addWidget(create_divider(this));
    layout->addWidget(create_side_label(T("PUNKT ZERO (0,0)"), this));
    auto* zero = new QLabel(T("Prawy dolny narożnik detalu"), this);
    zero->setStyleSheet(style::zero_point());
    layout->addWidget(zero);

    layout->addSpacing(10);
    layout->addWidget(create_divider(this));
    layout->addWidget(create_side_label(T("NARZĘDZIA DXF"), this));
    layout->addSpacing(4);
    btn_convert_dxf = create_btn(T("🔄  KONWERTUJ SPLINE → POLILINIA"), QString::fromLatin1(ACTION_COLOR), this);
    btn_convert_dxf->setToolTip(T("Zamienia wszystkie SPLINE w istniejącym pliku DXF na LWPOLYLINE."));
    connect(btn_convert_dxf, &QPushButton::clicked, this, &SettingsPanel::convert_dxf_clicked);
    layout->addWidget(btn_convert_dxf);

    layout->addSpacing(10);
    layout->addWidget(create_divider(this));
    layout->addWidget(create_side_label(T("POMOC TECHNICZNA"), this));
    layout->addSpacing(4);
    layout->addWidget(_build_log_button());
    layout->addSpacing(4);
    btn_check_update = create_btn(T("🔄  SPRAWDŹ AKTUALIZACJE"), QString::fromLatin1(ACTION_COLOR), this);
    btn_check_update->setToolTip(T("Zainstalowana wersja: {v}.\nSprawdza na {site}, czy jest nowsza.",
                                   {{"v", APP_VERSION}, {"site", config::SITE_NAME}}));
    connect(btn_check_update, &QPushButton::clicked, this, &SettingsPanel::check_updates_clicked);
    layout->addWidget(btn_check_update);
    chk_update_auto = styled_check(T("Sprawdzaj aktualizacje przy starcie"), this);
    // read_setting_flag reads the stored on/off value for the startup update check.
    chk_update_auto->setChecked(read_setting_flag(settings, SettingKey::UpdateAuto));
    connect(chk_update_auto, &QCheckBox::toggled, this, [this](bool on) {
        write_setting(settings, SettingKey::UpdateAuto, on);
        // Flushed to storage at once instead of waiting for QSettings to save it later.
        settings.sync();
    });
    layout->addWidget(chk_update_auto);
    // With the update check compiled out, the button and the check box exist but stay hidden.
    if (!config::UPDATE_CHECK) {  // built without the update check
        btn_check_update->hide();
        chk_update_auto->hide();
    }

    layout->addSpacing(8);
    _build_lang_section(layout);
    layout->addStretch(1);
    return page;
}

// Shows the threshold slider only for the Threshold method. A run is requested, which is muted
// inside show_params.
void SettingsPanel::_on_bw_method_changed(int index)
{
    const bool visible = static_cast<GreyMethod>(index) == GreyMethod::Threshold;
    _bw_thresh_label->setVisible(visible);
    sld_bw_thresh->setVisible(visible);
    _request_run();
}

// Checking adaptive shows the block slider and unchecks edge mode. That triggers _on_canny_toggle,
// which hides the Canny sliders, emits canny_toggled(false) and requests a second run.
void SettingsPanel::_on_adaptive_toggle(int /*state*/)
{
    const bool visible = chk_adaptive->isChecked();
    sld_block->setVisible(visible);
    _block_label->setVisible(visible);
    if (visible) chk_canny->setChecked(false);
    _request_run();
}

// Shows or hides the four Canny widgets, and unchecks adaptive when edge mode is turned on.
// canny_toggled is emitted on every change, whether or not _applying_params is set.
void SettingsPanel::_on_canny_toggle(int /*state*/)
{
    const bool visible = chk_canny->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{sld_canny_lo, _canny_lo_label, sld_canny_hi, _canny_hi_label})
        w->setVisible(visible);
    if (visible) chk_adaptive->setChecked(false);
    emit canny_toggled(visible);
    _request_run();
}

// Called when a radio button becomes checked, and once from the constructor. It logs a breadcrumb
// and stores the mode's key, enables epsilon only for Lines and the stroke limit only for centre
// line, and refreshes the epsilon label. It then emits path_mode_changed but requests no run
// itself.
void SettingsPanel::_on_path_mode_changed()
{
    const PathMode mode = path_mode();
    crumb(QStringLiteral("Tryb ścieżki: ") + (mode == PathMode::Arcs    ? QStringLiteral("łuki")
                                               : mode == PathMode::Lines ? QStringLiteral("odcinki")
                                                                         : QStringLiteral("linia środkowa")));
    write_setting(settings, SettingKey::PathMode, path_mode_key(mode));
    sld_epsilon->setEnabled(mode == PathMode::Lines);
    spin_max_stroke->setEnabled(mode == PathMode::Centerline);  // only centre lines leave wide areas out
    _epsilon_label_refresh();
    emit path_mode_changed(mode);
}

// Label text is "name: value", with a suffix and a different style in arcs mode. Tooltips combine
// the arcs note with the profile note. Example: Arcs with the Lines profile gives the arcs note, a
// line break, then the profile note. Lines mode with Standard gives an empty label tip and the
// lines-only slider tip.
void SettingsPanel::_epsilon_label_refresh()
{
    // Epsilon value changes can call this before slider_label has created the label, so it returns
    // early while the label is null.
    if (!_epsilon_label) return;
    const bool arcs = rb_arcs && rb_arcs->isChecked();
    QString text = txt.value(QStringLiteral("epsilon")) + QStringLiteral(": ") + QString::number(sld_epsilon->value());
    if (arcs) text += T(" — tylko tryb Odcinki");
    _epsilon_label->setText(text);
    _epsilon_label->setStyleSheet(style::epsilon_label(arcs));
    const QString arcs_tip = T("W trybie Łuki uproszczenie odcinków nie wpływa na eksport.\nPrzełącz na 'Odcinki' w zakładce "
                               "Wyjście, aby go użyć.");
    QString label_tip = arcs ? arcs_tip : QString();
    QString slider_tip = arcs ? arcs_tip
                              : T("Działa tylko w trybie ścieżki 'Odcinki'.\nWiększa wartość = mniej punktów, mniejszy plik.");
    // These profiles export potrace's curves themselves: the slider then shapes only the preview.
    if (combo_profile && (export_profile() == ExportProfile::Lines || export_profile() == ExportProfile::Refined)) {
        const QString not_used = T("Profil „{name}” eksportuje krzywe potrace i nie używa uproszczenia.",
                                   {{"name", export_profile_name(export_profile())}});
        label_tip = label_tip.isEmpty() ? not_used : label_tip + u'\n' + not_used;
        slider_tip += u'\n' + not_used;
    }
    _epsilon_label->setToolTip(label_tip);
    sld_epsilon->setToolTip(slider_tip);
}


// Builds the language combo, whose item data holds the language code ("pl" or "en").
void SettingsPanel::_build_lang_section(QVBoxLayout* layout)
{
    layout->addWidget(create_side_label(T("JĘZYK / LANGUAGE"), this));
    combo_lang = new NoWheelComboBox(this);
    combo_lang->setFixedHeight(30);
    combo_lang->setStyleSheet(combo_qss());
    combo_lang->addItem(QStringLiteral("Polski"), QStringLiteral("pl"));
    combo_lang->addItem(QStringLiteral("English"), QStringLiteral("en"));
    combo_lang->setToolTip(QStringLiteral(
        "Zmiana po ponownym uruchomieniu programu.\nTakes effect after restarting the program."));
    // Index first, signal second: building the selector shows no message.
    combo_lang->setCurrentIndex(ui_lang() == QLatin1String("en") ? 1 : 0);
    // Connected after the index is set, so the stored language is shown without the restart
    // message.
    connect(combo_lang, &QComboBox::currentIndexChanged, this, &SettingsPanel::_on_lang_changed);
    layout->addWidget(combo_lang);
}

// Stores the chosen code, falling back to "pl" when the item has no data, and flushes it to
// storage. It then logs the change and shows a modal notice; the panel changes no texts itself.
void SettingsPanel::_on_lang_changed(int index)
{
    QString lang = combo_lang ? combo_lang->itemData(index).toString() : QString();
    if (lang.isEmpty()) lang = QStringLiteral("pl");
    write_setting(settings, SettingKey::UiLang, lang);
    settings.sync();
    log_line(QStringLiteral("Język interfejsu: ") + lang + QStringLiteral(" (od następnego uruchomienia)"));

    QMessageBox box(QMessageBox::Information, tagged(QString()),
                    QStringLiteral("Język zostanie zmieniony po ponownym uruchomieniu programu.\n\n"
                                   "The language will change after you restart the program."),
                    QMessageBox::Ok, this);
    exec_message_box(box);
}


// Creates the button that opens the log folder. When opening fails, the callback reports it
// through the panel's message signal with the folder's path.
QPushButton* SettingsPanel::_build_log_button()
{
    btn_logs = create_btn(T("📄  FOLDER Z LOGAMI BŁĘDÓW"), QStringLiteral(PAL_ACCENT_SOFT), this);
    btn_logs->setToolTip(T("Otwiera folder z plikami {tag}_error.log i {tag}_crash.log.\nPrzy problemach wyślij je na {email}.",
                           {{"email", QString::fromUtf8(config::SUPPORT_EMAIL)}, {"tag", config::PRODUCT_TAG}}));
    connect(btn_logs, &QPushButton::clicked, this, [this] {
        // The failure callback holds the panel through a QPointer. If the panel has already been
        // deleted when the callback runs, the guard is null and nothing is emitted.
        open_log_folder([panel = QPointer<SettingsPanel>(this)] {
            if (!panel) return;
            emit panel->message(T("Nie udało się otworzyć folderu z logami — otwórz go ręcznie: {path}",
                                  {{"path", QDir::toNativeSeparators(log_dir())}}),
                                10000);
        });
    });
    return btn_logs;
}

}  // namespace velmora
