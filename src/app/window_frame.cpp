// The visible frame of the main window: top bar, left panel with the settings tabs, preview
// column, status bar and shortcuts.
#include "app/app_constants.h"
#include "app/no_wheel_widgets.h"
#include "app/settings_store.h"
#include "app/styles.h"
#include "app/texts.h"
#include "app/velmora.h"
#include "preview/preview_widget.h"
#include "vectorize/vectorizer_worker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace velmora {

namespace {
// Shared style of the small captions in the top bar ("PRESET" and the width caption); the
// transparent background lets the bar's white show through.
const char* const CAPTION_QSS = "font-size: 10px; font-weight: bold; color: #5A5650; background: transparent;";

// Makes one coloured piece of the word mark as a child of `parent`, which then owns it; `color` is
// a hex colour put into the style sheet as Latin-1 text.
QLabel* word_part(QWidget* parent, const QString& text, const char* color)
{
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 800; color: %1; background: transparent;")
                         .arg(QLatin1String(color)));
    return l;
}
}  // namespace

// Builds the 60 px top bar, left to right: word mark, separator, import/hide/bridge buttons,
// separator, preset caption with combo and its save/delete buttons, a stretch, the width caption
// and spin box, separator, then the three export buttons. It fills the member pointers btn_load,
// spin_val, combo_preset and the others, which init_ui uses later, so it must run first.
QWidget* Velmora::_build_top_bar()
{
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("topbar"));
    bar->setFixedHeight(60);
    // The #topbar selector confines the white background and bottom border to the bar itself; a
    // plain QFrame selector would also style the separator frames inside it.
    bar->setStyleSheet(QStringLiteral("QFrame#topbar { background: #FFFFFF; border-bottom: 1px solid #D4CFC8; }"
                                      "QFrame#topbar QLabel { background: transparent; }"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 8, 14, 8);
    row->setSpacing(8);

    // Word mark in two rows, the version badge after the second.
    auto* mark = new QWidget(bar);
    auto* rows = new QVBoxLayout(mark);
    rows->setContentsMargins(0, 0, 4, 0);
    rows->setSpacing(0);
    auto* first = new QHBoxLayout();
    first->setSpacing(5);
    first->addWidget(word_part(mark, QStringLiteral("VEL"), "#1A1814"));
    first->addWidget(word_part(mark, QStringLiteral("MORA"), "#E85C1C"));
    first->addStretch(1);
    auto* second = new QHBoxLayout();
    second->setSpacing(5);
    second->addWidget(word_part(mark, QStringLiteral("VEC"), "#1A1814"));
    second->addWidget(word_part(mark, QStringLiteral("TOR"), "#8A8680"));
    lbl_version = new QLabel(QStringLiteral("V") + QString::fromUtf8(APP_VERSION), mark);
    lbl_version->setToolTip(T("Velmora — wersja {v}", {{"v", APP_VERSION}}));
    lbl_version->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: bold; color: #C8410A; background: #FDEAE0;"
                                              " border: 1px solid #F3C4AD; border-radius: 4px; padding: 1px 6px;"
                                              " margin-left: 3px;"));
    second->addWidget(lbl_version, 0, Qt::AlignVCenter);
    second->addStretch(1);
    rows->addLayout(first);
    rows->addLayout(second);
    // A fixed horizontal policy keeps the mark at its size hint, so the stretch added after the
    // preset controls takes all the spare width and pushes the width and export controls to the
    // right edge.
    mark->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(mark);
    row->addWidget(_vsep());

    btn_load = _top_btn(T("📂  Importuj"));
    btn_load->setToolTip(T("Otwórz plik: PDF, DXF, JPG, PNG, BMP, TIFF, WebP, AVIF"));
    connect(btn_load, &QPushButton::clicked, this, [this] { load_asset(); });
    btn_clear = _top_btn(T("🗑  Ukryj tło"));
    btn_clear->setToolTip(T("Ukryj/pokaż grafikę pod konturami"));
    // Unlike the other top buttons, which size to their text, this one gets a fixed width.
    btn_clear->setFixedWidth(112);
    connect(btn_clear, &QPushButton::clicked, this, [this] { clear_preview(); });
    btn_bridge = _top_btn(T("✏  Mostki"));
    // Checkable: its toggled signal passes the on/off state to _bridge_toggle, so a setChecked
    // from code also reaches it.
    btn_bridge->setCheckable(true);
    btn_bridge->setToolTip(T("Tryb rysowania: mostek, wycięcie i gumka (wł./wył., Esc wyłącza).\nMostek łączy wyspę z resztą "
                             "materiału — rysujesz go na podglądzie,\nszerokość podajesz w mm. Suwaki nadal działają, "
                             "mostki zostają na miejscu."));
    connect(btn_bridge, &QPushButton::toggled, this, &Velmora::_bridge_toggle);
    row->addWidget(btn_load);
    row->addWidget(btn_clear);
    row->addWidget(btn_bridge);
    row->addWidget(_vsep());

    auto* preset_caption = new QLabel(QStringLiteral("PRESET"), bar);
    preset_caption->setStyleSheet(QString::fromLatin1(CAPTION_QSS));
    combo_preset = new NoWheelComboBox(bar);
    combo_preset->setMinimumWidth(210);
    combo_preset->setFixedHeight(32);
    combo_preset->setStyleSheet(combo_qss());
    // activated fires only when the user picks an entry, not on setCurrentIndex, so refilling the
    // combo from code does not load a preset.
    connect(combo_preset, &QComboBox::activated, this, &Velmora::_on_preset_activated);
    btn_preset_save = _top_btn(QStringLiteral("💾"));
    btn_preset_save->setFixedWidth(36);
    // The padding rule is appended to the style _top_btn gave, so the button keeps that look while
    // the icon fits in 36 px.
    btn_preset_save->setStyleSheet(btn_preset_save->styleSheet() + QStringLiteral("QPushButton { padding: 0; }"));
    btn_preset_save->setToolTip(T("Zapisz bieżące ustawienia jako preset…"));
    connect(btn_preset_save, &QPushButton::clicked, this, [this] { _save_preset_as(); });
    btn_preset_del = _top_btn(QStringLiteral("✕"));
    btn_preset_del->setFixedWidth(36);
    btn_preset_del->setStyleSheet(btn_preset_del->styleSheet() + QStringLiteral("QPushButton { padding: 0; }"));
    btn_preset_del->setToolTip(T("Usuń wybrany preset użytkownika"));
    connect(btn_preset_del, &QPushButton::clicked, this, [this] { _delete_preset(); });
    row->addWidget(preset_caption);
    row->addWidget(combo_preset);
    row->addWidget(btn_preset_save);
    row->addWidget(btn_preset_del);
    row->addStretch(1);

    auto* width_caption = new QLabel(T("SZEROKOŚĆ"), bar);
    width_caption->setStyleSheet(QString::fromLatin1(CAPTION_QSS));
    spin_val = new QDoubleSpinBox(bar);  // a plain one: the wheel changes the width
    spin_val->setRange(0.1, 99999.0);
    spin_val->setDecimals(2);
    spin_val->setValue(DEFAULT_MM_WIDTH);
    spin_val->setSuffix(QStringLiteral(" mm"));
    spin_val->setFixedSize(118, 32);
    spin_val->setToolTip(T("Szerokość całego obrazu (kadru) w eksporcie — razem z białym marginesem.\nAby wymiar dotyczył "
                           "samego motywu, wykadruj obraz ciasno (PPM na podglądzie)."));
    spin_val->setStyleSheet(QStringLiteral("QDoubleSpinBox { background: #F5F2ED; color: #1A1814; border: 1px solid #D4CFC8;"
                                           " border-radius: 4px; padding: 3px 6px; font-weight: bold; }"
                                           "QDoubleSpinBox:focus { border: 1px solid #C8410A; }"));
    row->addWidget(width_caption);
    row->addWidget(spin_val);
    row->addWidget(_vsep());

    // The second argument picks the primary style for the three export buttons.
    btn_export = _top_btn(QStringLiteral("💾  DXF"), true);
    btn_export->setToolTip(T("Eksportuj jako DXF (laser CO2/fiber, CNC)"));
    connect(btn_export, &QPushButton::clicked, this, [this] { export_dxf(); });
    btn_export_svg = _top_btn(QStringLiteral("💾  SVG"), true);
    btn_export_svg->setToolTip(T("Eksportuj jako SVG (LightBurn, Inkscape, web)"));
    connect(btn_export_svg, &QPushButton::clicked, this, [this] { export_svg(); });
    btn_export_plt = _top_btn(QStringLiteral("💾  PLT"), true);
    btn_export_plt->setToolTip(T("Eksportuj jako PLT/HPGL (plotery, plazmówki)"));
    connect(btn_export_plt, &QPushButton::clicked, this, [this] { export_plt(); });
    row->addWidget(btn_export);
    row->addWidget(btn_export_svg);
    row->addWidget(btn_export_plt);
    return bar;
}

// Assembles the window: top bar, left panel with the three tabs and the reset button, then the
// preview column and the status bar. Signal hookups come last, once every control exists. The
// constructor calls it after the settings store is open (the stored tab is read here) and before
// the spinner overlay is placed on the preview.
void Velmora::init_ui()
{
    _applying_params = false;
    // User presets are loaded here once the presets file exists.

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_build_top_bar());

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* left = new QFrame(central);
    left->setObjectName(QStringLiteral("leftpanel"));
    left->setFixedWidth(292);
    left->setStyleSheet(QStringLiteral("QFrame#leftpanel { background: #FFFFFF; border-right: 1px solid #D4CFC8; }"));
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(0, 0, 0, 10);
    left_layout->setSpacing(6);

    tabs = new QTabWidget(left);
    tabs->setDocumentMode(true);
    tabs->tabBar()->setExpanding(true);
    tabs->tabBar()->setDrawBase(false);
    tabs->setStyleSheet(QStringLiteral(
        "QTabWidget::pane { border: none; border-top: 1px solid #E3DFDA; background: #FFFFFF; }"
        "QTabBar::tab { background: #FFFFFF; color: #5A5650; font-size: 11px; font-weight: bold; padding: 10px 0;"
        " min-width: 80px; border-bottom: 3px solid transparent; }"
        "QTabBar::tab:selected { color: #C8410A; border-bottom: 3px solid #E85C1C; }"
        "QTabBar::tab:hover:!selected { color: #1A1814; background: #F5F2ED; }"));
    tabs->addTab(_build_image_tab(), T("Obraz"));
    tabs->addTab(_build_contour_tab(), T("Kontur"));
    tabs->addTab(_build_output_tab(), T("Wyjście"));
    bool ok = false;
    // The last tab shown, stored under "ui/tab", defaults to 1 (Kontur). A value that is not a
    // number also gives 1, and any number is clamped to the three tabs: a stored 7 opens tab 2, a
    // stored -3 opens tab 0.
    const int stored_tab = settings->value(QStringLiteral("ui/tab"), 1).toInt(&ok);
    tabs->setCurrentIndex(ok ? std::clamp(stored_tab, 0, 2) : 1);
    left_layout->addWidget(tabs, 1);

    btn_reset_defaults = new QPushButton(T("↺  Przywróć domyślne"), left);
    btn_reset_defaults->setToolTip(T("Przywraca fabryczne ustawienia wektoryzacji (szerokość bez zmian)."));
    btn_reset_defaults->setCursor(Qt::PointingHandCursor);
    btn_reset_defaults->setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; color: #5A5650; font-size: 11px; font-weight: bold; padding: 7px;"
        " border: 1px dashed #D4CFC8; border-radius: 4px; }"
        "QPushButton:hover { color: #C8410A; border: 1px dashed #C8410A; background: #FDEAE0; }"));
    connect(btn_reset_defaults, &QPushButton::clicked, this, [this] { _reset_defaults(); });
    auto* reset_row = new QHBoxLayout();
    reset_row->setContentsMargins(12, 0, 12, 0);
    reset_row->addWidget(btn_reset_defaults);
    left_layout->addLayout(reset_row);
    body->addWidget(left);

    auto* right = new QVBoxLayout();
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    // An empty, hidden strip above the preview; the preview takes all the remaining height through
    // its stretch of 1.
    bridge_bar = new QWidget(central);  // its tools arrive with the corrections
    bridge_bar->hide();
    preview = new PreviewWidget(central);
    preview->setText(txt.value(QStringLiteral("welcome")));
    // A crop made on the preview reaches _on_crop as a corner and a size.
    preview->set_crop_callback([this](int x1, int y1, int w, int h) { _on_crop(x1, y1, w, h); });
    right->addWidget(bridge_bar);
    right->addWidget(preview, 1);
    body->addLayout(right, 1);
    column->addLayout(body, 1);
    setCentralWidget(central);

    // Status bar: permanent widgets left to right, the site link last.
    statusBar()->setStyleSheet(QStringLiteral("QStatusBar { background: #EEEBE4; color: #5A5650; font-size: 10px;"
                                              " border-top: 1px solid #D4CFC8; }"
                                              "QStatusBar::item { border: none; }"
                                              "QStatusBar QLabel { background: transparent; }"));
    // The constructor already added the site link; taking it out and adding it again at the end of
    // the list puts it after the other permanent widgets, at the right end.
    statusBar()->removeWidget(site_link_label);
    lbl_islands = new QLabel(this);
    lbl_islands->setStyleSheet(QStringLiteral("QLabel { font-size: 10px; font-weight: bold; color: #B91C1C;"
                                              " background: #FEE2E2; border: 1px solid #FCA5A5; border-radius: 4px;"
                                              " padding: 1px 8px; }"));
    lbl_islands->hide();
    btn_update = new QPushButton(this);
    btn_update->setCursor(Qt::PointingHandCursor);
    btn_update->setStyleSheet(QStringLiteral("QPushButton { background: #E85C1C; color: #FFFFFF; font-weight: bold;"
                                             " font-size: 10px; padding: 3px 10px; border-radius: 4px; border: none; }"
                                             "QPushButton:hover { background: #C8410A; }"));
    btn_update->hide();
    connect(btn_update, &QPushButton::clicked, this, [this] { _show_update_dialog(); });
    lbl_dims = new QLabel(this);
    lbl_dims->setStyleSheet(QStringLiteral("font-size: 10px; font-weight: bold; color: #1A1814; padding: 0 6px;"));
    lbl_mode = new QLabel(this);
    lbl_mode->setMinimumWidth(96);
    lbl_mode->setStyleSheet(QStringLiteral("font-size: 10px; color: #5A5650; padding: 0 8px;"
                                           " border-left: 1px solid #D4CFC8;"));
    // The list's order is the left-to-right order in the status bar.
    for (QWidget* w : std::initializer_list<QWidget*>{lbl_islands, btn_update, lbl_dims, lbl_mode, site_link_label})
        statusBar()->addPermanentWidget(w);
    // Both are hidden again after being added, so the window starts without the islands badge and
    // the update button.
    lbl_islands->hide();
    btn_update->hide();
    // Shown again because QStatusBar::removeWidget hides the widget it removes.
    site_link_label->show();

    // Called once so the window starts in the state a change of path mode would set.
    _on_path_mode_changed();

    // Window-wide shortcuts: Ctrl+Z and Escape go to the bridge actions, whether or not the bridge
    // mode is on.
    auto* undo = new QShortcut(QKeySequence::Undo, this);
    connect(undo, &QShortcut::activated, this, [this] { _bridge_undo(); });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { _bridge_escape(); });

    // Two handlers per width change, the read-out first, then the bridge scale. Both are connected
    // after the spin box got its default value, so building the window does not trigger them.
    connect(spin_val, &QDoubleSpinBox::valueChanged, this, [this] { _update_dims_label(); });
    connect(spin_val, &QDoubleSpinBox::valueChanged, this, [this] { _bridge_scale_changed(); });
    _bridge_sync();
    // The preset combo is filled once every control exists, with an empty key.
    _reload_preset_combo(QString());

    // Connected after the tabs, the stored tab and the preset combo are set up, so filling the
    // controls while building does not count as an edit. Only rb_arcs is watched among the radio
    // buttons: when the two are exclusive, switching either way toggles it.
    for (QSlider* s : {sld_bw_thresh, sld_brightness, sld_contrast, sld_blur, sld_thresh, sld_block, sld_canny_lo,
                       sld_canny_hi, sld_smooth, sld_epsilon, sld_min_area})
        connect(s, &QSlider::valueChanged, this, [this] { _on_param_edited(); });
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{chk_adaptive, chk_canny, chk_invert, rb_arcs})
        connect(b, &QAbstractButton::toggled, this, [this] { _on_param_edited(); });
    // Unlike the preset combo, currentIndexChanged fires on changes made from code as well as by
    // the user.
    connect(combo_bw_method, &QComboBox::currentIndexChanged, this, [this] { _on_param_edited(); });
}

// Shows the size of the working picture at the export width. Before any picture exists it returns
// at once and leaves the label as it was, so width changes made before an import show nothing.
void Velmora::_update_dims_label()
{
    if (current_view_img.empty()) return;
    // The same read-out as a run makes.
    lbl_dims->setText(dims_text(current_view_img.cols, current_view_img.rows, spin_val->value()));
}

}  // namespace velmora
