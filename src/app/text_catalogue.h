// The English catalogue: every Polish text the interface shows, with its English form.
// Keys are exact (emoji, runs of blanks, line breaks, typographic quotes); a key and its value
// carry the same {placeholders}. Texts shown as is in both languages have no entry.
// Included by texts.cpp only.
#pragma once

#include "app/texts.h"

namespace velmora {

inline constexpr TextPair EN_TEXT_PAIRS[] = {
    // Language selector (Output tab).
    {"JĘZYK / LANGUAGE", "LANGUAGE / JĘZYK"},

    // Processing cycle and preview.
    {"Kontury: {n}", "Contours: {n}"},
    {"Trwa wektoryzacja...", "Vectorizing..."},
    {"Błąd wektoryzacji: {msg}", "Vectorization error: {msg}"},
    {"🔄  Trwa wektoryzacja...\n\nProszę czekać", "🔄  Vectorizing...\n\nPlease wait"},
    {"Proszę czekać...", "Please wait..."},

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
    {"ZEVO — poprzednie zamknięcie", "ZEVO — previous shutdown"},
    {"<b>Ostatnim razem program zamknął się nieoczekiwanie.</b>", "<b>Last time the program closed unexpectedly.</b>"},
    {"Informacje o awarii zapisano w folderze:\n{path}\n\nPomóż nam naprawić problem — wyślij pliki ZEVO_error.log i "
     "ZEVO_crash.log na {email}.",
     "Crash information was saved in the folder:\n{path}\n\nHelp us fix the problem — send the files ZEVO_error.log and "
     "ZEVO_crash.log to {email}."},
    {"📂  Otwórz folder z logiem", "📂  Open log folder"},
    {"ZEVO — wystąpił błąd", "ZEVO — an error occurred"},
    {"<b>Wystąpił nieoczekiwany błąd.</b><br>Program działa dalej — spróbuj powtórzyć operację.",
     "<b>An unexpected error occurred.</b><br>The program keeps running — try the operation again."},
    {"Szczegóły zapisano w pliku:\n{path}\n\nJeśli błąd się powtarza, wyślij ten plik na {email}.",
     "Details were saved in the file:\n{path}\n\nIf the error keeps happening, send this file to {email}."},
    {"📋  Kopiuj raport", "📋  Copy report"},
    {"📄  FOLDER Z LOGAMI BŁĘDÓW", "📄  ERROR LOG FOLDER"},
    {"Otwiera folder z plikami ZEVO_error.log i ZEVO_crash.log.\nPrzy problemach wyślij je na {email}.",
     "Opens the folder with ZEVO_error.log and ZEVO_crash.log.\nIf you have problems, send them to {email}."},
};

}  // namespace velmora
