// The English catalogue: every Polish text the interface shows, with its English form.
// Keys are exact (emoji, runs of blanks, line breaks, typographic quotes); a key and its value
// carry the same {placeholders}. Texts shown as is in both languages have no entry.
// Included by texts.cpp only.
#pragma once

#include "common/texts.h"

namespace velmora {

// Each pair is the Polish key, then its English value, both UTF-8. texts.cpp reads this array
// through en_text_pairs and builds a hash from it. The key must therefore match the Polish text
// passed to T exactly, or the Polish text is shown unchanged. When a key appears twice, the later
// English value wins. Placeholders are filled by name, so a value may order them differently from
// its key.
inline constexpr TextPair EN_TEXT_PAIRS[] = {
    // Language selector (Output tab).
    {"JĘZYK / LANGUAGE", "LANGUAGE / JĘZYK"},

    // Processing cycle and preview.
    {"Kontury: {n}", "Contours: {n}"},
    {"Trwa wektoryzacja...", "Vectorizing..."},
    {"Wczytywanie pliku...", "Loading the file..."},
    {"Błąd wektoryzacji: {msg}", "Vectorization error: {msg}"},
    {"🔄  Trwa wektoryzacja...\n\nProszę czekać", "🔄  Vectorizing...\n\nPlease wait"},
    {"Proszę czekać...", "Please wait..."},


    // Window frame: top bar, tabs, status bar.
    {"Velmora — wersja {v}", "Velmora — version {v}"},
    {"✏  Mostki", "✏  Bridges"},
    {"Tryb rysowania: mostek, wycięcie i gumka (wł./wył., Esc wyłącza).\nMostek łączy wyspę z resztą materiału — "
     "rysujesz go na podglądzie,\nszerokość podajesz w mm. Suwaki nadal działają, mostki zostają na miejscu.",
     "Drawing mode: bridge, cut and eraser (on/off, Esc turns it off).\nA bridge connects an island to the rest of the "
     "material — you draw it on the preview\nand set its width in mm. Sliders keep working, bridges stay in place."},
    {"Zapisz bieżące ustawienia jako preset…", "Save current settings as a preset…"},
    {"Usuń wybrany preset użytkownika", "Delete the selected user preset"},

    // Messages of the engine and the decoders, shown in the window and by velmora-trace.
    {"Nie można utworzyć folderu tymczasowego: {why}", "Cannot create a temporary folder: {why}"},
    {"Nie można zapisać pliku {path}: {why}", "Cannot write the file {path}: {why}"},
    {"Polecenie „{command}” nie zakończyło się w ciągu {seconds} sekund i zostało przerwane.",
     "The command “{command}” did not finish within {seconds} seconds and was stopped."},
    {"za mało pamięci na ten obraz", "not enough memory for this picture"},
    {"za mało pamięci", "not enough memory"},
    {"MuPDF: brak pamięci", "MuPDF: out of memory"},
    {"nieznany błąd", "unknown error"},
    {"plik jest pusty", "the file is empty"},
    {"PDF: strona nie ma rozmiaru", "PDF: the page has no size"},
    {"to nie jest obraz ani PDF: {name}", "not a picture or PDF: {name}"},
    {"obraz za duży: {w} × {h} px (najwyżej {mb} MB)", "picture too large: {w} × {h} px (at most {mb} MB)"},
    {"strona za duża przy {dpi} dpi: {w} × {h} px", "page too large at {dpi} dpi: {w} × {h} px"},
    {"PDF: rysowanie strony przerwane po {s} s", "PDF: rendering the page stopped after {s} s"},

    // Reading and drawing DXF.
    {"DXF: to nie jest kod grupy (wiersz {line})", "DXF: not a group code (line {line})"},
    {"DXF: kod grupy bez wartości (wiersz {line})", "DXF: a group code without its value (line {line})"},
    {"DXF: SECTION bez nazwy (wiersz {line})", "DXF: a SECTION without its name (line {line})"},
    {"DXF: obiekt o nieczytelnych liczbach (wiersz {line})", "DXF: an entity whose numbers cannot be read (line {line})"},
    {"DXF: plik kończy się przed końcem sekcji {section} (wiersz {line})",
     "DXF: the file ends before the end of its {section} section (line {line})"},
    {"DXF: plik binarny; zapisz rysunek jako DXF ASCII", "DXF: a binary DXF file; save the drawing as ASCII DXF"},
    {"DXF: rysunek ma więcej niż {n} odcinków (po rozwinięciu bloków)",
     "DXF: the drawing has more than {n} segments (with block references expanded)"},
    {"DXF: rysunek ma więcej niż {n} wstawień bloków (po rozwinięciu)",
     "DXF: the drawing has more than {n} block placements (expanded)"},
    {"DXF nie zawiera geometrii", "The DXF holds no geometry"},
    {"DXF: współrzędne poza zakresem", "DXF: coordinates out of range"},
    {"DXF: rysunek jest za mały, by go przeskalować (rozpiętość bliska zeru)",
     "DXF: the drawing is too small to be scaled (its extent is next to zero)"},
    {"DXF: linie rysunku miałyby razem ponad {n} pikseli", "DXF: the drawing's lines would be more than {n} pixels long in all"},
    {"DXF: plik ma {size} MB; wczytać można najwyżej {max} MB", "DXF: the file is {size} MB; at most {max} MB can be read"},
    {"pominięto: {list}", "not drawn: {list}"},

    // Update check.
    {"Sprawdzam aktualizacje…", "Checking for updates…"},
    {"Aktualizacje", "Updates"},
    {"Nie udało się sprawdzić aktualizacji.\nSprawdź połączenie z internetem i spróbuj ponownie.",
     "Could not check for updates.\nCheck your internet connection and try again."},
    {"Masz najnowszą wersję programu ({v}).", "You have the latest version of the program ({v})."},
    {"⬆  Nowa wersja {v}", "⬆  New version {v}"},
    {"Dostępna jest wersja {v} — kliknij, aby zobaczyć zmiany i pobrać.",
     "Version {v} is available — click to see what's new and download it."},
    {" z dnia {d}", " of {d}"},
    {"{tag} — dostępna aktualizacja", "{tag} — update available"},
    {"<b>Dostępna jest nowa wersja {tag} {v}{date}.</b><br>Twoja wersja: {mine}",
     "<b>A new version of {tag} is available: {v}{date}.</b><br>Your version: {mine}"},
    {"<b>Co nowego:</b>", "<b>What's new:</b>"},
    {"Pobierz plik, zamknij program i podmień stary plik EXE na nowy.",
     "Download the file, close the program and replace the old EXE with the new one."},
    {"⬇  Pobierz", "⬇  Download"},
    {"Pomiń tę wersję", "Skip this version"},
    {"Później", "Later"},
    {"Nie udało się otworzyć przeglądarki.\nLink skopiowano do schowka:\n{url}",
     "Could not open the browser.\nThe link was copied to the clipboard:\n{url}"},
    {"Wersja {v} pominięta — nie będzie zgłaszana przy starcie.", "Version {v} skipped — it will not be announced at startup."},

    // Labels of the window by key (get_strings).
    {"↩  PRZYWRÓĆ CAŁY OBRAZ", "↩  RESTORE FULL IMAGE"},
    {"PARAMETRY WEKTORYZACJI:", "VECTORIZATION SETTINGS:"},
    {"Wygładzanie krawędzi", "Edge smoothing"},
    {"Próg czułości (Threshold)", "Sensitivity threshold (Threshold)"},
    {"Gładkość ścieżki (Path)", "Path smoothness (Path)"},
    {"Uproszczenie odcinków (Epsilon)", "Simplify segments (Epsilon)"},
    {"Filtr drobnych detali", "Small detail filter"},
    {"Odwróć kolory (Negatyw)", "Invert colors (negative)"},
    {"Jasność", "Brightness"},
    {"Kontrast", "Contrast"},
    {"🧹 USUŃ SZUM", "🧹 REMOVE NOISE"},
    {"WGRAJ PLIK (PDF/DXF/IMG)\nUstaw szerokość (mm)\n\nZoom: kółko myszy\nPan: LPM\nCrop: PPM",
     "LOAD FILE (PDF/DXF/IMG)\nSet width (mm)\n\nZoom: mouse wheel\nPan: LMB\nCrop: RMB"},
    {"Błąd wczytywania", "Load error"},
    {"Błąd eksportu", "Export error"},
    {"Zapisano", "Saved"},

    // Preset list, saving and deleting presets.
    {"Zestaw ustawień wektoryzacji (🔒 = wbudowany)", "Set of vectorization settings (🔒 = built-in)"},
    {"— bieżące ustawienia —", "— current settings —"},
    {"Zapisz preset", "Save preset"},
    {"Nazwa presetu:", "Preset name:"},
    {"Ta nazwa jest zarezerwowana dla presetu wbudowanego.\nWybierz inną.",
     "This name is reserved for a built-in preset.\nChoose another one."},
    {"Preset „{name}” już istnieje.\nNadpisać?", "Preset “{name}” already exists.\nOverwrite it?"},
    {"✔  Zapisano preset: {name}", "✔  Preset saved: {name}"},
    {"Usuń preset", "Delete preset"},
    {"Usunąć preset „{name}”?", "Delete preset “{name}”?"},
    {"Usunięto preset: {name}", "Preset deleted: {name}"},
    {"↺  Przywrócono ustawienia domyślne", "↺  Default settings restored"},
    {"Presety", "Presets"},
    {"Nie udało się zapisać pliku presetów:\n{err}", "Could not save the presets file:\n{err}"},
    {"⚠  Nie udało się wczytać presets.json: {err}", "⚠  Could not load presets.json: {err}"},

    // Built-in presets (the Polish name is the identity; the English one is only shown).
    {"Grafika AI / czarno-biała", "AI graphic / black & white"},
    {"Logo / tekst", "Logo / text"},
    {"Skan / zdjęcie", "Scan / photo"},
    {"SZEROKOŚĆ", "WIDTH"},
    {"Szerokość całego obrazu (kadru) w eksporcie — razem z białym marginesem.\nAby wymiar dotyczył samego motywu, "
     "wykadruj obraz ciasno (PPM na podglądzie).",
     "Width of the whole image (crop) in the export — including the white margin.\nTo size only the design itself, "
     "crop the image tightly (RMB on the preview)."},
    {"Eksportuj jako DXF (laser CO2/fiber, CNC)", "Export as DXF (CO2/fiber laser, CNC)"},
    {"Eksportuj jako SVG (LightBurn, Inkscape, web)", "Export as SVG (LightBurn, Inkscape, web)"},
    {"Eksportuj jako PLT/HPGL (plotery, plazmówki)", "Export as PLT/HPGL (plotters, plasma cutters)"},
    {"Obraz", "Image"},
    {"Kontur", "Contour"},
    {"Wyjście", "Output"},
    {"↺  Przywróć domyślne", "↺  Restore defaults"},
    {"Przywraca fabryczne ustawienia wektoryzacji (szerokość bez zmian).",
     "Restores the factory vectorization settings (width unchanged)."},
    {"Tryb: Łuki", "Mode: Arcs"},
    {"Tryb: Odcinki", "Mode: Segments"},

    // Settings tabs.
    {"KOLOR → B&W", "COLOR → B&W"},
    {"Luminancja (naturalny)", "Luminance (natural)"},
    {"Próg (czarno-biały)", "Threshold (black & white)"},
    {"Kanał R (czerwony)", "Channel R (red)"},
    {"Kanał G (zielony)", "Channel G (green)"},
    {"Kanał B (niebieski)", "Channel B (blue)"},
    {"Próg B&W: {v}", "B&W threshold: {v}"},
    {"KOREKTA OBRAZU", "IMAGE CORRECTION"},
    {"Rozmycie Gaussa przed binaryzacją — pomaga przy skanach i zdjęciach.",
     "Gaussian blur before binarization — helps with scans and photos."},
    {"0 = automatyczny próg (Otsu).", "0 = automatic threshold (Otsu)."},
    {"Próg adaptacyjny (detale)", "Adaptive threshold (details)"},
    {"Adaptacyjny próg — każdy fragment obrazu ma własny próg.\nLepiej wykrywa małe detale przy niejednolitym kontraście.",
     "Adaptive threshold — each part of the image gets its own threshold.\nDetects small details better when contrast is "
     "uneven."},
    {"Blok adaptacyjny", "Adaptive block"},
    {"Tryb krawędzi (Canny)", "Edge mode (Canny)"},
    {"Canny — wykrywa dokładną granicę jasny/ciemny.\nLinie siedzą precyzyjnie na krawędzi, nie w środku przejścia.",
     "Canny — detects the exact light/dark boundary.\nLines sit precisely on the edge, not in the middle of the transition."},
    {"Canny dolny próg", "Canny lower threshold"},
    {"Canny górny próg", "Canny upper threshold"},
    {"Morfologiczne wygładzanie maski (zamknięcie + otwarcie).",
     "Morphological smoothing of the mask (closing + opening)."},
    {"Pomija kontury mniejsze niż podana powierzchnia [px²].", "Skips contours smaller than the given area [px²]."},
    {"TRYB ŚCIEŻKI", "PATH MODE"},
    {"Łuki (zalecane)", "Arcs (recommended)"},
    {"Krzywe zapisywane jako prawdziwe łuki.\nPłynny ruch głowicy — bez szarpania stołu, mniejszy plik.\nDXF: łuki w "
     "polilinii, SVG: łuki (A), PLT: łuki (AA).",
     "Curves are saved as true arcs.\nSmooth head motion — no table jerking, smaller file.\nDXF: arcs in polylines, SVG: "
     "arcs (A), PLT: arcs (AA)."},
    {"Odcinki (starsze sterowniki)", "Segments (older controllers)"},
    {"Krzywe rozbite na krótkie odcinki.\nTylko dla programów, które nie czytają łuków z DXF/SVG/PLT.",
     "Curves split into short line segments.\nOnly for software that cannot read arcs from DXF/SVG/PLT."},
    {"Łuki: płynny ruch lasera, mniejszy plik.\nOdcinki: tylko gdy program nie czyta łuków.",
     "Arcs: smooth laser motion, smaller file.\nSegments: only when your software cannot read arcs."},
    {"PROFIL EKSPORTU", "EXPORT PROFILE"},
    {"Standardowy: łuki lub odcinki, jak wybrano wyżej; DXF R2000.\nDXF R12: te same kontury w pliku R12 "
     "(POLYLINE/VERTEX) dla starszych sterowników.\nTylko odcinki: żadnych łuków w żadnym formacie, odchyłka "
     "cięciwy w milimetrach.\nScalone łuki: najmniej łuków i odcinków — okrąg to kilka łuków o prawdziwym promieniu.",
     "Standard: arcs or segments as chosen above; DXF R2000.\nDXF R12: the same contours in an R12 file "
     "(POLYLINE/VERTEX) for older controllers.\nLines only: no arcs in any format, chord deviation in "
     "millimetres.\nRefined arcs: the fewest arcs and segments — a circle is a few arcs of its true radius."},
    {"Odchyłka cięciwy [mm]", "Chord deviation [mm]"},
    {"Jak daleko odcinek może odejść od krzywej w profilu „Tylko odcinki”.",
     "How far a segment may stand off the curve in the “Lines only” profile."},
    {"Sprawdź zapisany plik", "Check the written file"},
    {"Po zapisie odczytuje plik z powrotem i podaje największe odchylenie od "
     "śledzonych krzywych w milimetrach.",
     "After saving, reads the file back and reports its largest deviation from the traced curves in millimetres."},
    {"PUNKT ZERO (0,0)", "ZERO POINT (0,0)"},
    {"Prawy dolny narożnik detalu", "Bottom right corner of the part"},
    {"NARZĘDZIA DXF", "DXF TOOLS"},
    {"🔄  KONWERTUJ SPLINE → POLILINIA", "🔄  CONVERT SPLINE → POLYLINE"},
    {"Zamienia wszystkie SPLINE w istniejącym pliku DXF na LWPOLYLINE.",
     "Converts all SPLINEs in an existing DXF file to LWPOLYLINE."},
    {"POMOC TECHNICZNA", "TECHNICAL SUPPORT"},
    {"🔄  SPRAWDŹ AKTUALIZACJE", "🔄  CHECK FOR UPDATES"},
    {"Zainstalowana wersja: {v}.\nSprawdza na {site}, czy jest nowsza.", "Installed version: {v}.\nChecks {site} for a newer one."},
    {"Sprawdzaj aktualizacje przy starcie", "Check for updates at startup"},
    {"Tryb Canny: mostki są wyłączone — wrócą po wyłączeniu trybu krawędzi.",
     "Canny mode: bridges are disabled — they come back when edge mode is turned off."},
    {" — tylko tryb Odcinki", " — Segments only"},
    {"W trybie Łuki uproszczenie odcinków nie wpływa na eksport.\nPrzełącz na 'Odcinki' w zakładce Wyjście, aby go użyć.",
     "In Arcs mode, segment simplification does not affect the export.\nSwitch to 'Segments' on the Output tab to use it."},
    {"Działa tylko w trybie ścieżki 'Odcinki'.\nWiększa wartość = mniej punktów, mniejszy plik.",
     "Works only in the 'Segments' path mode.\nHigher value = fewer points, smaller file."},

    // Export.
    {"Zapisz DXF", "Save DXF"},
    {"Zapisz SVG", "Save SVG"},
    {"Zapisz PLT (HPGL)", "Save PLT (HPGL)"},
    {"łuki: {n}", "arcs: {n}"},
    {"odcinki", "segments"},
    {"{n} konturów", "{n} contours"},
    {"profil: {name}", "profile: {name}"},
    {"największe odchylenie {mm} mm", "largest deviation {mm} mm"},
    {"odchylenie {mm} mm przekracza tolerancję {tol} mm", "deviation {mm} mm exceeds the tolerance {tol} mm"},
    {"pliku nie da się odczytać z powrotem: {why}", "the file cannot be read back: {why}"},
    {"plik ma {n} konturów zamiast {m}", "the file holds {n} contours instead of {m}"},
    {"współrzędna nie jest liczbą", "a coordinate is not a number"},
    {"HPGL: liczba nieczytelna przy znaku {at}", "HPGL: unreadable number at character {at}"},
    {"HPGL: PD z nieparzystą liczbą współrzędnych", "HPGL: PD with an odd number of coordinates"},
    {"HPGL: AA bez środka lub kąta", "HPGL: AA without a centre or an angle"},
    {"HPGL: nieznane polecenie „{op}”", "HPGL: unknown command “{op}”"},
    {"Standardowy", "Standard"},
    {"DXF R12", "DXF R12"},
    {"Tylko odcinki", "Lines only"},
    {"Scalone łuki", "Refined arcs"},
    {"Profil „{name}” eksportuje krzywe potrace i nie używa uproszczenia.",
     "The “{name}” profile exports potrace's curves and does not use the simplification."},
    {"Błąd eksportu SVG: {e}", "SVG export error: {e}"},
    {"Błąd eksportu PLT: {e}", "PLT export error: {e}"},

    // Import.
    {"📂  Importuj", "📂  Import"},
    {"Otwórz plik: PDF, DXF, JPG, PNG, BMP, TIFF, WebP, AVIF", "Open file: PDF, DXF, JPG, PNG, BMP, TIFF, WebP, AVIF"},
    {"🗑  Ukryj tło", "🗑  Hide image"},
    {"🖼  Pokaż tło", "🖼  Show image"},
    {"Ukryj/pokaż grafikę pod konturami", "Hide/show the image under the contours"},
    {"Jednorazowy filtr medianowy — usuwa plamki i artefakty JPEG.\nMożna klikać wielokrotnie.",
     "One-time median filter — removes specks and JPEG artifacts.\nCan be clicked several times."},
    {"Przywraca cały wczytany obraz — cofa kadrowanie i „Usuń szum”.\nUstawienia suwaków i szerokość bez zmian.",
     "Restores the whole loaded image — undoes cropping and “Remove noise”.\nSlider settings and width stay unchanged."},
    {"Wszystkie obsługiwane", "All supported"},
    {"Wszystkie pliki", "All files"},
    {"Otwórz plik", "Open file"},
    {"Nowy import", "New import"},
    {"Wczytanie nowego pliku usunie poprawki (mostki / wycięcia / gumka): {n}.\nKontynuować?",
     "Loading a new file will remove the corrections (bridges / cuts / eraser): {n}.\nContinue?"},
    {"↩  Przywrócono cały obraz", "↩  Full image restored"},
    {"✔  Szum usunięty", "✔  Noise removed"},
    {"Tło grafiki ukryte — widoczne tylko kontury", "Image background hidden — only contours are visible"},

    // Diagnostics: previous-crash dialog, error dialog, log-folder button.
    {"{tag} — poprzednie zamknięcie", "{tag} — previous shutdown"},
    {"<b>Ostatnim razem program zamknął się nieoczekiwanie.</b>", "<b>Last time the program closed unexpectedly.</b>"},
    {"Informacje o awarii zapisano w folderze:\n{path}\n\nPomóż nam naprawić problem — wyślij pliki {tag}_error.log i "
     "{tag}_crash.log na {email}.",
     "Crash information was saved in the folder:\n{path}\n\nHelp us fix the problem — send the files {tag}_error.log and "
     "{tag}_crash.log to {email}."},
    {"📂  Otwórz folder z logiem", "📂  Open log folder"},
    {"{tag} — wystąpił błąd", "{tag} — an error occurred"},
    {"<b>Wystąpił nieoczekiwany błąd.</b><br>Program działa dalej — spróbuj powtórzyć operację.",
     "<b>An unexpected error occurred.</b><br>The program keeps running — try the operation again."},
    {"Szczegóły zapisano w pliku:\n{path}\n\nJeśli błąd się powtarza, wyślij ten plik na {email}.",
     "Details were saved in the file:\n{path}\n\nIf the error keeps happening, send this file to {email}."},
    {"📋  Kopiuj raport", "📋  Copy report"},
    {"📄  FOLDER Z LOGAMI BŁĘDÓW", "📄  ERROR LOG FOLDER"},
    {"Otwiera folder z plikami {tag}_error.log i {tag}_crash.log.\nPrzy problemach wyślij je na {email}.",
     "Opens the folder with {tag}_error.log and {tag}_crash.log.\nIf you have problems, send them to {email}."},
    // Draw mode of the preview.
    {"MOSTEK", "BRIDGE"},
    {"WYCIĘCIE", "CUT"},
    {"GUMKA", "ERASER"},
    {"przytrzymaj LPM i rysuj", "hold LMB and draw"},
    {"kliknij początek linii", "click the start of the line"},
    {"kliknij koniec linii (Esc — anuluj)", "click the end of the line (Esc — cancel)"},
    {" — przykryj cały element", " — cover the whole detail"},
    {"   ·   przesuwanie: środkowy przycisk lub spacja + LPM   ·   Enter — przelicz   ·   Ctrl+Z — cofnij   ·   Esc — wyjście",
     "   ·   pan: middle button or space + LMB   ·   Enter — recalculate   ·   Ctrl+Z — undo   ·   Esc — exit"},

    // Bridge bar and corrections.
    {"➕ Mostek", "➕ Bridge"},
    {"✂ Wycięcie", "✂ Cut"},
    {"⌫ Gumka", "⌫ Eraser"},
    {"/ Linia", "/ Line"},
    {"~ Odręcznie", "~ Freehand"},
    {"SZER.", "WIDTH"},
    {"Materiał: czarny", "Material: black"},
    {"Materiał: biały", "Material: white"},
    {"Wyspy", "Islands"},
    {"✔ Przelicz", "✔ Recalculate"},
    {"↶ Cofnij", "↶ Undo"},
    {"✕ Wyczyść", "✕ Clear"},
    {"✕ Wyczyść ({n})", "✕ Clear ({n})"},
    {"Mostek — dorysowuje materiał (to, co zostaje po wycięciu).\nŁączy wyspę z resztą blachy.",
     "Bridge — adds material (what remains after cutting).\nConnects an island to the rest of the sheet."},
    {"Wycięcie — dorysowuje wycięcie (usuwa materiał):\nrozcina kształty, które się zlały, albo dodaje szczelinę.",
     "Cut — adds a cut-out (removes material):\nseparates shapes that have merged, or adds a slot."},
    {"Gumka — usuwa drobiazg spod pędzla, czarny albo biały:\nplamkę, małe wycięcie, wypustkę lub wrąb na krawędzi.\n"
     "Ślad wypełnia kolorem otoczenia, więc nie zostawia konturu.\nElement musi być przykryty w całości — zwiększ SZER.\n"
     "albo zamaż go odręcznie (kolejne ruchy gumki się sumują).",
     "Eraser — removes a small detail under the brush, black or white:\na speck, a small hole, a tab or a notch on the edge.\n"
     "The stroke is filled with the surrounding color, so it leaves no contour.\nThe detail must be covered completely — increase WIDTH\n"
     "or paint over it freehand (eraser strokes add up)."},
    {"Linia prosta: klik w punkt początkowy, klik w punkt końcowy.",
     "Straight line: click the start point, then click the end point."},
    {"Rysunek odręczny: przytrzymaj LPM i przeciągnij.", "Freehand drawing: hold LMB and drag."},
    {"Szerokość mostka / wycięcia / gumki w milimetrach — taka sama będzie w DXF.\nSkala = SZEROKOŚĆ (górny pasek) ÷ szerokość obrazu w px.\n"
     "Dokładność ogranicza rozmiar piksela (obok: przeliczenie na px).",
     "Width of the bridge / cut / eraser in millimeters — the same in the DXF.\nScale = WIDTH (top bar) ÷ image width in px.\n"
     "Accuracy is limited by the pixel size (next to it: converted to px)."},
    {"Który kolor grafiki zostaje jako materiał po wycięciu.\nCzarny (domyślnie): czarne = blacha, białe = wycięcia.\n"
     "Biały: szablon — czarne kształty są wycinane z białej blachy.\nOd tego zależy kolor mostka i to, co program uznaje za wyspę.",
     "Which image color remains as material after cutting.\nBlack (default): black = sheet, white = cut-outs.\n"
     "White: stencil — black shapes are cut out of a white sheet.\nThis decides the bridge color and what the program treats as an island."},
    {"Wykrywanie wysp — fragmentów materiału, które po wycięciu wypadną\n(np. środek litery O). W podglądzie świecą na czerwono.\n"
     "Na żółto: osobne elementy — kawałki materiału niepołączone\nz główną (największą) grafiką.",
     "Island detection — pieces of material that will fall out after cutting\n(e.g. the inside of the letter O). They glow red on the preview.\n"
     "Yellow: separate parts — pieces of material not connected\nto the main (largest) graphic."},
    {"Przelicza wektoryzację z narysowanymi poprawkami (Enter).\nW trybie rysowania mostki tylko się zaznaczają — możesz dodać kilka\n"
     "i przeliczyć raz. Wyjście z trybu i eksport przeliczają same.",
     "Recalculates the vectorization with the drawn corrections (Enter).\nIn drawing mode bridges are only marked — you can add several\n"
     "and recalculate once. Leaving the mode and exporting recalculate automatically."},
    {"Cofa ostatnie pociągnięcie (Ctrl+Z).", "Undoes the last stroke (Ctrl+Z)."},
    {"Wyczyść poprawki — usuwa wszystkie mostki, wycięcia i ślady gumki.",
     "Clear corrections — removes all bridges, cuts and eraser strokes."},
    {"Mostki: tryb krawędzi (Canny) nie obsługuje mostków — wyłącz go w zakładce Kontur.",
     "Bridges: edge mode (Canny) does not support bridges — turn it off on the Contour tab."},
    {"Mostki: najpierw wczytaj grafikę (📂 Importuj).", "Bridges: load an image first (📂 Import)."},
    {"Tryb mostków: narysuj mostki, potem ✔ Przelicz (Enter). Esc wyłącza tryb.",
     "Bridge mode: draw bridges, then ✔ Recalculate (Enter). Esc turns the mode off."},
    {"Przeliczam mostki przed eksportem…", "Recalculating bridges before export…"},
    {"  (przed przeliczeniem)", "  (before recalculation)"},
    {"↶  Cofnięto pociągnięcie (zostało: {n})", "↶  Stroke undone (remaining: {n})"},
    {"Wyczyść poprawki", "Clear corrections"},
    {"Usunąć wszystkie poprawki ({n})?\nTej operacji nie da się cofnąć.", "Remove all corrections ({n})?\nThis cannot be undone."},
    {"✕  Usunięto wszystkie poprawki", "✕  All corrections removed"},
    {"Wyspa = fragment materiału wewnątrz wycięcia — po wycięciu wypadnie.\nW podglądzie świeci na czerwono. Połącz ją mostkiem (✏ Mostki).",
     "Island = a piece of material inside a cut-out — it will fall out after cutting.\nIt glows red on the preview. Connect it with a bridge (✏ Bridges)."},
    {"Osobny element = kawałek materiału niepołączony z główną grafiką —\npo wycięciu będzie luzem. W podglądzie świeci na żółto.\n"
     "Jeśli ma być jedną częścią z grafiką, połącz go mostkiem.",
     "Separate part = a piece of material not connected to the main graphic —\nit will be loose after cutting. It glows yellow on the preview.\n"
     "If it should be one piece with the graphic, connect it with a bridge."},
    {"Materiał: biały (zmiana w pasku mostków).", "Material: white (change it in the bridge bar)."},
    {"Materiał: czarny (zmiana w pasku mostków).", "Material: black (change it in the bridge bar)."},
    // The DXF spline converter.
    {"Wybierz plik DXF do konwersji", "Choose a DXF file to convert"},
    {"Zapisz skonwertowany DXF", "Save converted DXF"},
    {"Zapisano: {name} — zamieniono {n} spline(ów) na LWPOLYLINE", "Saved: {name} — {n} spline(s) converted to LWPOLYLINE"},
    {"Błąd konwersji DXF: {e}", "DXF conversion error: {e}"},
};

}  // namespace velmora
