// The three settings tabs (Image, Contour, Output) and the rules that show, hide and restyle
// their controls.
#include "app/app_constants.h"
#include "app/no_wheel_widgets.h"
#include "app/settings_store.h"
#include "app/styles.h"
#include "app/texts.h"
#include "app/velmora.h"
#include "diagnostics/breadcrumbs.h"
#include "velmora_build_config.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>

namespace velmora {

namespace {
// Background colour shared by the one-shot action buttons: denoise, reset, convert DXF and update
// check.
const char* const ACTION_COLOR = "#FDEAE0";

// The new check box is owned by parent. The caller still has to add it to a layout.
QCheckBox* styled_check(const QString& text, QWidget* parent)
{
    auto* check = new QCheckBox(text, parent);
    check->setStyleSheet(QString::fromLatin1(CHECK_QSS));
    return check;
}

// The label that create_slider put directly above its slider.
QLabel* slider_label(QVBoxLayout* layout, QSlider* slider)
{
    return qobject_cast<QLabel*>(layout->itemAt(layout->indexOf(slider) - 1)->widget());
}
}  // namespace

// Builds the Image tab: the colour-to-B&W method, a threshold slider that appears only for the
// threshold method, the brightness, contrast and blur sliders, the invert switch, and the denoise
// and restore buttons.
QWidget* Velmora::_build_image_tab()
{
    auto [page, layout] = _make_tab();
    layout->addWidget(create_side_label(T("KOLOR → B&W")));
    combo_bw_method = new NoWheelComboBox(this);
    combo_bw_method->setStyleSheet(combo_qss());
    combo_bw_method->addItems({T("Luminancja (naturalny)"), T("Próg (czarno-biały)"), T("Kanał R (czerwony)"),
                               T("Kanał G (zielony)"), T("Kanał B (niebieski)")});
    connect(combo_bw_method, &QComboBox::currentIndexChanged, this, &Velmora::_on_bw_method_changed);
    layout->addWidget(combo_bw_method);

    // The B&W threshold slider is made by hand: its label reads differently from create_slider's.
    _bw_thresh_label = new QLabel(T("Próg B&W: {v}", {{"v", 128}}), this);
    _bw_thresh_label->setStyleSheet(QStringLiteral("font-size: 10px; color: #5A5650; margin-top: 8px; background: transparent;"));
    sld_bw_thresh = new NoWheelSlider(Qt::Horizontal, this);
    sld_bw_thresh->setStyleSheet(QString::fromLatin1(SLIDER_QSS));
    sld_bw_thresh->setRange(0, 255);
    // The range 0–255 matches an 8-bit grey threshold. The label is updated only by the handler
    // connected below.
    sld_bw_thresh->setValue(DEFAULT_PARAMS.bw_thresh);
    connect(sld_bw_thresh, &QSlider::valueChanged, this, [this](int v) { _bw_thresh_label->setText(T("Próg B&W: {v}", {{"v", v}})); });
    _request_runs_from(sld_bw_thresh);
    layout->addWidget(_bw_thresh_label);
    layout->addWidget(sld_bw_thresh);
    // Both start hidden; _on_bw_method_changed shows them only when method index 1 is selected.
    _bw_thresh_label->hide();
    sld_bw_thresh->hide();

    layout->addSpacing(6);
    layout->addWidget(create_divider());
    layout->addWidget(create_side_label(T("KOREKTA OBRAZU")));
    // Brightness and contrast run from -100 to 100 and start at 0, so the neutral setting sits in
    // the middle of each slider.
    sld_brightness = create_slider(layout, txt.value(QStringLiteral("brightness")), -100, 100, 0);
    sld_contrast = create_slider(layout, txt.value(QStringLiteral("contrast")), -100, 100, 0);
    sld_blur = create_slider(layout, txt.value(QStringLiteral("edge")), 0, 15, 0);
    sld_blur->setToolTip(T("Rozmycie Gaussa przed binaryzacją — pomaga przy skanach i zdjęciach."));
    layout->addSpacing(6);
    chk_invert = styled_check(txt.value(QStringLiteral("invert")), this);
    // Any non-zero state passes true, but process_image ignores that argument. The run never
    // refits the preview.
    connect(chk_invert, &QCheckBox::stateChanged, this, [this](int state) { process_image(state != 0, false); });
    layout->addWidget(chk_invert);
    layout->addSpacing(8);
    btn_denoise = create_btn(txt.value(QStringLiteral("denoise")), QString::fromLatin1(ACTION_COLOR));
    btn_denoise->setToolTip(T("Jednorazowy filtr medianowy — usuwa plamki i artefakty JPEG.\nMożna klikać wielokrotnie."));
    connect(btn_denoise, &QPushButton::clicked, this, [this] { apply_denoise(); });
    layout->addWidget(btn_denoise);
    layout->addSpacing(4);
    btn_full_img = create_btn(txt.value(QStringLiteral("reset")), QString::fromLatin1(ACTION_COLOR));
    btn_full_img->setToolTip(T("Przywraca cały wczytany obraz — cofa kadrowanie i „Usuń szum”.\nUstawienia suwaków i "
                               "szerokość bez zmian."));
    connect(btn_full_img, &QPushButton::clicked, this, [this] { _restore_full_image(); });
    layout->addWidget(btn_full_img);
    layout->addStretch(1);
    return page;
}

// Builds the Contour tab: the threshold, the two mutually exclusive modes (adaptive with its block
// size, Canny with its two thresholds), then smoothing, simplification and a minimum contour area.
QWidget* Velmora::_build_contour_tab()
{
    auto [page, layout] = _make_tab();
    QString caption = txt.value(QStringLiteral("params"));
    // A caption ending in ':' loses the colon before it is used as a section heading.
    if (caption.endsWith(u':')) caption.chop(1);
    layout->addWidget(create_side_label(caption));
    sld_thresh = create_slider(layout, txt.value(QStringLiteral("thresh")), 0, 255, 128);
    sld_thresh->setToolTip(T("0 = automatyczny próg (Otsu)."));
    layout->addSpacing(6);

    chk_adaptive = styled_check(T("Próg adaptacyjny (detale)"), this);
    chk_adaptive->setToolTip(T("Adaptacyjny próg — każdy fragment obrazu ma własny próg.\nLepiej wykrywa małe detale przy "
                               "niejednolitym kontraście."));
    layout->addWidget(chk_adaptive);
    // The block size runs from 5 to 100 and starts at 17. It is hidden, with its label, until the
    // adaptive box is checked.
    sld_block = create_slider(layout, T("Blok adaptacyjny"), 5, 100, 17);
    _block_label = slider_label(layout, sld_block);
    sld_block->hide();
    _block_label->hide();

    chk_canny = styled_check(T("Tryb krawędzi (Canny)"), this);
    chk_canny->setToolTip(T("Canny — wykrywa dokładną granicę jasny/ciemny.\nLinie siedzą precyzyjnie na krawędzi, nie w "
                            "środku przejścia."));
    layout->addWidget(chk_canny);
    sld_canny_lo = create_slider(layout, T("Canny dolny próg"), 0, 255, 50);
    _canny_lo_label = slider_label(layout, sld_canny_lo);
    sld_canny_hi = create_slider(layout, T("Canny górny próg"), 0, 255, 150);
    _canny_hi_label = slider_label(layout, sld_canny_hi);
    // The Canny sliders and labels start hidden and are shown by _on_canny_toggle.
    for (QWidget* w : std::initializer_list<QWidget*>{sld_canny_lo, _canny_lo_label, sld_canny_hi, _canny_hi_label}) w->hide();
    // The toggles are connected only after all the sliders exist, because each handler shows,
    // hides or unchecks widgets of the other mode.
    connect(chk_adaptive, &QCheckBox::stateChanged, this, &Velmora::_on_adaptive_toggle);
    connect(chk_canny, &QCheckBox::stateChanged, this, &Velmora::_on_canny_toggle);

    layout->addSpacing(6);
    layout->addWidget(create_divider());
    sld_smooth = create_slider(layout, txt.value(QStringLiteral("path")), 0, 100, 0);
    sld_smooth->setToolTip(T("Morfologiczne wygładzanie maski (zamknięcie + otwarcie)."));
    sld_epsilon = create_slider(layout, txt.value(QStringLiteral("epsilon")), 0, 100, 0);
    _epsilon_label = slider_label(layout, sld_epsilon);
    // The label is rebuilt on each change because its text carries the current value.
    connect(sld_epsilon, &QSlider::valueChanged, this, [this] { _epsilon_label_refresh(); });
    sld_min_area = create_slider(layout, txt.value(QStringLiteral("filter")), 0, 2000, 0);
    sld_min_area->setToolTip(T("Pomija kontury mniejsze niż podana powierzchnia [px²]."));
    layout->addStretch(1);
    return page;
}

// Builds the Output tab: the path mode, the zero-point note, the DXF spline tool, the log and
// update controls, and the language section.
QWidget* Velmora::_build_output_tab()
{
    auto [page, layout] = _make_tab();
    layout->addWidget(create_side_label(T("TRYB ŚCIEŻKI")));
    layout->addSpacing(4);
    rb_arcs = new QRadioButton(T("Łuki (zalecane)"), this);
    rb_arcs->setStyleSheet(QString::fromLatin1(RADIO_QSS));
    rb_arcs->setToolTip(T("Krzywe zapisywane jako prawdziwe łuki.\nPłynny ruch głowicy — bez szarpania stołu, mniejszy "
                          "plik.\nDXF: łuki w polilinii, SVG: łuki (A), PLT: łuki (AA)."));
    rb_lines = new QRadioButton(T("Odcinki (starsze sterowniki)"), this);
    rb_lines->setStyleSheet(QString::fromLatin1(RADIO_QSS));
    rb_lines->setToolTip(T("Krzywe rozbite na krótkie odcinki.\nTylko dla programów, które nie czytają łuków z DXF/SVG/PLT."));
    // The stored choice is shown before the handler is connected.
    if (settings->value(QStringLiteral("path_mode")).toString() == QLatin1String("lines")) rb_lines->setChecked(true);
    else rb_arcs->setChecked(true);
    // Only rb_arcs is connected. In a two-button exclusive pair every switch toggles rb_arcs, so
    // the handler runs once per change.
    connect(rb_arcs, &QRadioButton::toggled, this, [this] { _on_path_mode_changed(); });
    layout->addWidget(rb_arcs);
    layout->addWidget(rb_lines);
    lbl_path_hint = new QLabel(T("Łuki: płynny ruch lasera, mniejszy plik.\nOdcinki: tylko gdy program nie czyta łuków."), this);
    lbl_path_hint->setWordWrap(true);
    lbl_path_hint->setStyleSheet(QStringLiteral("font-size: 10px; color: #8A857D; padding-top: 4px; padding-left: 4px;"));
    layout->addWidget(lbl_path_hint);

    layout->addSpacing(10);
    layout->addWidget(create_divider());
    layout->addWidget(create_side_label(T("PUNKT ZERO (0,0)")));
    auto* zero = new QLabel(T("Prawy dolny narożnik detalu"), this);
    zero->setStyleSheet(QStringLiteral("font-size: 11px; color: #1A1814; padding-top: 4px; padding-left: 4px;"));
    layout->addWidget(zero);

    layout->addSpacing(10);
    layout->addWidget(create_divider());
    layout->addWidget(create_side_label(T("NARZĘDZIA DXF")));
    layout->addSpacing(4);
    btn_convert_dxf = create_btn(T("🔄  KONWERTUJ SPLINE → POLILINIA"), QString::fromLatin1(ACTION_COLOR));
    btn_convert_dxf->setToolTip(T("Zamienia wszystkie SPLINE w istniejącym pliku DXF na LWPOLYLINE."));
    connect(btn_convert_dxf, &QPushButton::clicked, this, [this] { _convert_dxf_splines(); });
    layout->addWidget(btn_convert_dxf);

    layout->addSpacing(10);
    layout->addWidget(create_divider());
    layout->addWidget(create_side_label(T("POMOC TECHNICZNA")));
    layout->addSpacing(4);
    layout->addWidget(_build_log_button());
    layout->addSpacing(4);
    btn_check_update = create_btn(T("🔄  SPRAWDŹ AKTUALIZACJE"), QString::fromLatin1(ACTION_COLOR));
    btn_check_update->setToolTip(T("Zainstalowana wersja: {v}.\nSprawdza na {site}, czy jest nowsza.",
                                   {{"v", APP_VERSION}, {"site", config::SITE_NAME}}));
    connect(btn_check_update, &QPushButton::clicked, this, [this] { _check_updates(true); });
    layout->addWidget(btn_check_update);
    chk_update_auto = styled_check(T("Sprawdzaj aktualizacje przy starcie"), this);
    // The box is checked when no value has been stored yet.
    chk_update_auto->setChecked(_setting_bool(QStringLiteral("update/auto"), true));
    connect(chk_update_auto, &QCheckBox::toggled, this, [this](bool on) {
        // sync() writes the choice at once instead of waiting for QSettings to flush.
        settings->setValue(QStringLiteral("update/auto"), on);
        settings->sync();
    });
    layout->addWidget(chk_update_auto);

    layout->addSpacing(8);
    _build_lang_section(layout);
    layout->addStretch(1);
    return page;
}

// Only index 1, the threshold method, shows the B&W threshold slider. A rerun is requested only
// when an image is loaded.
void Velmora::_on_bw_method_changed(int index)
{
    const bool visible = index == 1;
    _bw_thresh_label->setVisible(visible);
    sld_bw_thresh->setVisible(visible);
    if (!current_view_img.empty()) process_image(false, false);
}

// Adaptive and Canny exclude each other. Checking adaptive unchecks a checked Canny box, which
// emits stateChanged and runs _on_canny_toggle too. That handler hides the Canny widgets and also
// requests a run, so two requests arrive in one debounce window.
void Velmora::_on_adaptive_toggle(int /*state*/)
{
    const bool visible = chk_adaptive->isChecked();
    sld_block->setVisible(visible);
    _block_label->setVisible(visible);
    if (visible) chk_canny->setChecked(false);
    process_image(false, false);
}

// Turning Canny on switches the bridge bar off and unchecks adaptive. _bridge_sync runs in both
// directions. When edits exist, the status bar says for 6000 ms that bridges come back after Canny
// is off.
void Velmora::_on_canny_toggle(int /*state*/)
{
    const bool visible = chk_canny->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{sld_canny_lo, _canny_lo_label, sld_canny_hi, _canny_hi_label})
        w->setVisible(visible);
    if (visible) chk_adaptive->setChecked(false);
    if (visible && btn_bridge && btn_bridge->isChecked()) btn_bridge->setChecked(false);
    _bridge_sync();
    if (visible && !_edits.empty()) {
        statusBar()->showMessage(T("Tryb Canny: mostki są wyłączone — wrócą po wyłączeniu trybu krawędzi."), 6000);
    }
    process_image(false, false);
}

// Stores "arcs" or "lines" under path_mode, the key _build_output_tab reads back. The epsilon
// slider is enabled only in lines mode; lbl_mode may not exist yet.
void Velmora::_on_path_mode_changed()
{
    const bool arcs = rb_arcs->isChecked();
    crumb(QStringLiteral("Tryb ścieżki: ") + (arcs ? QStringLiteral("łuki") : QStringLiteral("odcinki")));
    settings->setValue(QStringLiteral("path_mode"), arcs ? QStringLiteral("arcs") : QStringLiteral("lines"));
    sld_epsilon->setEnabled(!arcs);
    _epsilon_label_refresh();
    if (lbl_mode) lbl_mode->setText(arcs ? T("Tryb: Łuki") : T("Tryb: Odcinki"));
}

// The guards let this run before the Contour or Output tab exists. The text is the name, ": " and
// the value. In arcs mode the slider and label get the arcs-only tooltip, and the label is greyed
// to #A09B94 with a note that only lines mode uses it.
void Velmora::_epsilon_label_refresh()
{
    if (!_epsilon_label) return;
    const bool arcs = rb_arcs && rb_arcs->isChecked();
    QString text = txt.value(QStringLiteral("epsilon")) + QStringLiteral(": ") + QString::number(sld_epsilon->value());
    if (arcs) text += T(" — tylko tryb Odcinki");
    _epsilon_label->setText(text);
    _epsilon_label->setStyleSheet(QStringLiteral("font-size: 10px; margin-top: 8px; background: transparent; color: %1;")
                                      .arg(arcs ? QStringLiteral("#A09B94") : QStringLiteral("#5A5650")));
    const QString arcs_tip = T("W trybie Łuki uproszczenie odcinków nie wpływa na eksport.\nPrzełącz na 'Odcinki' w zakładce "
                               "Wyjście, aby go użyć.");
    _epsilon_label->setToolTip(arcs ? arcs_tip : QString());
    sld_epsilon->setToolTip(arcs ? arcs_tip
                                 : T("Działa tylko w trybie ścieżki 'Odcinki'.\nWiększa wartość = mniej punktów, mniejszy plik."));
}

}  // namespace velmora
