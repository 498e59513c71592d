// Localisation content: the language list, the default language, and for each
// language its menu texts, action names, key names, pad-input names and map
// description. Lines that end a block hold '-', so no text line may; key
// names fit their 17 characters, labels 39, map.ini labels and values 10.
#include "contentgen.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Holds every text of one language; it has no constructor, so kEnglish and kGerman fill it by
// brace order, and each initialiser must stay in the same place as its field here. Field order and
// initialiser order have to change together.
struct Language {
    // Used as the folder name in "localization/<code>/data/" and written to lang.ini. The value
    // "de" alone switches GameTexts to the German lines and KeyNames to "Keine" for code 0.
    const char* code;
    // Written as one line of the second list in lang.ini, in the same position as this language's
    // code in the first list.
    const char* name;
    // Written in this order as the four '-'-terminated blocks of menu.gam, so the position of an
    // entry in its vector is its line within that block.
    std::vector<const char*> words;       // menu.gam block 1
    std::vector<const char*> texts;       // block 2
    std::vector<const char*> stats;       // block 3
    std::vector<const char*> sheet;       // block 4
    // Written one per line to keys.gam, followed by a '-' line.
    std::vector<const char*> actions;     // keys.gam, 32 lines
    // Written to xb_input_name.ini with no '-' line after it. Multi-word names carry their double
    // quotes into the file; single words are written bare.
    std::vector<const char*> padNames;    // xb_input_name.ini, 25 lines
    // Becomes the first line of map.ini, before the label and value pairs.
    const char* mapName;
    // KeyNames writes this word, a space and the code for every code below 258 that gets no other
    // name. For example, code 3 in English becomes "Key 3".
    const char* unknownKey;               // prefix of keys without a name
    // Pairs of key code and name that KeyNames applies last, so they replace any name its loops
    // gave. Every code must lie between 0 and 257, because the name table has only 258 lines.
    std::vector<std::pair<int, const char*>> keyNames;
};

// The English entry, in field order. The index comments give each text's line in menu.gam block 2.
// Repeats such as "Helicopter" at 26 and 58, or "Back" at 13 and 60, are separate lines: dropping
// one would move every later line up by one. Adjacent string literals, as in entry 22, join into
// one line with no line break.
const Language kEnglish = {
    "en",
    "English",
    {"On", "Off", "Yes", "No", "Low", "Medium", "High", "Back", "Start", "Cancel", "Delete", "Save"},
    {
        "Back to the flight",                        // 0
        "Start the game",                            // 1
        "Options",                                   // 2
        "Controls",                                  // 3
        "Quit",                                      // 4
        "Resolution",                                // 5
        "Graphics quality",                          // 6
        "Texture filtering",                         // 7
        "Full screen",                               // 8
        "Windowed",                                  // 9
        "Post processing",                           // 10
        "Bloom",                                     // 11
        "View distance",                             // 12
        "Back",                                      // 13
        "Control sensitivity",                       // 14
        "Invert mouse",                              // 15
        "Sound",                                     // 16
        "Effects volume",                            // 17
        "Motion blur",                               // 18
        "Shadows",                                   // 19
        "Music volume",                              // 20
        "Depth of field",                            // 21
        "Choose an entry with the mouse and confirm with Enter or a click; the arrow keys and the "
        "arrows beside it change its value. Changes to the resolution and the window mode take "
        "effect at the next start.",  // 22
        "Key bindings",                              // 23
        "Keyboard",                                  // 24
        "Controller",                                // 25
        "Helicopter",                                // 26
        "New mission",                               // 27
        "Mission",                                   // 28
        "Free flight",                               // 29
        "Mission briefing",                          // 30
        "Credits",                                   // 31
        "Loading",                                   // 32
        "Fly to the marked area, pick up everyone in need and bring them to safety.",  // 33
        "New free flight",                           // 34
        "Mission accomplished",                      // 35
        "Mission failed",                            // 36
        "Time left",                                 // 37
        "People rescued",                            // 38
        "Click to choose this pilot",                // 39
        "Profiles",                                  // 40
        "Click to create a new pilot",               // 41
        "Click to delete this pilot",                // 42
        "Delete this pilot? Tick deletes, cross or Esc keeps it.",  // 43
        "Type the pilot's name and press Enter",     // 44
        "Leave the hangar",                          // 45
        "Weather",                                   // 46
        "Time of day",                               // 47
        "Free flight",                               // 48
        "Pilot statistics",                          // 49
        " press a key or button",                    // 50
        "Next page",                                 // 51
        "Paused",                                    // 52
        "Empty slot",                                // 53
        "Saved",                                     // 54
        "Previous page",                             // 55
        "Back to the main menu",                     // 56
        "Time and weather",                          // 57
        "Helicopter",                                // 58
        "Mission",                                   // 59
        "Back",                                      // 60
        "Mission",                                   // 61
        "Level",                                     // 62
        "Start",                                     // 63
        "Pilot statistics",                          // 64
        "Rating",                                    // 65
        "Cloudy",                                    // 66
        "Rain",                                      // 67
        "Storm",                                     // 68
        "Fog",                                       // 69
        "Precision mode",                            // 70
        "Allowed",                                   // 71
        "Not allowed",                               // 72
        "Not yet available",                         // 73
        "Earn more career points",                   // 74
        "Rotorfall rescue pilots",                   // 75
        "Helicopter controls",                       // 76
        "Assisted",                                  // 77
        "Standard",                                  // 78
        "Rotor speed",                               // 79
        "Altitude",                                  // 80
        "Language",                                  // 81
        "Expert",                                    // 82
        "Controller dead zone",                      // 83
        "Double tap for full power",                 // 84
        "Borderless window",                         // 85
        "This mission does not take this helicopter: choose another on the Helicopter page.",  // 86
    },
    {"Flight time:", "Distance flown:", "Missions completed:", "Crashes:", "Career points:", "Pilot rank:"},
    {"Height", "Length", "Weight", "Speed", "Range", "Ceiling", "Seats: %d"},
    {
        "Collective up", "Collective down", "Hover", "Yaw left", "Yaw right", "Nose down", "Nose up",
        "Roll left", "Roll right", "Engine on/off", "Precision mode", "Use / drop / enter / exit",
        "Hoist / reset vehicle", "Help", "Searchlight", "Chase view", "Cockpit view", "Orbit view",
        "Message box", "Respawn (hold: restart)", "HUD layout", "Run", "Jump", "Walk forward", "Walk back",
        "Walk left", "Walk right", "Look up", "Look down", "Look left", "Look right", "Mouse mode",
    },
    {
        "\"Pad up\"", "\"Pad down\"", "\"Pad left\"", "\"Pad right\"", "Start", "Back", "A", "B", "X", "Y",
        "\"Left stick\"", "\"Right stick\"", "\"Left bumper\"", "\"Right bumper\"", "\"Left trigger\"",
        "\"Right trigger\"", "\"Left stick left\"", "\"Left stick right\"", "\"Left stick up\"",
        "\"Left stick down\"", "\"Right stick left\"", "\"Right stick right\"", "\"Right stick up\"",
        "\"Right stick down\"", "None",
    },
    "Rotorfall Valley",
    "Key",
    {
        {1, "Left mouse"}, {2, "Right mouse"}, {4, "Middle mouse"}, {5, "Mouse button 4"},
        {6, "Mouse button 5"}, {8, "Backspace"}, {9, "Tab"}, {12, "Clear"}, {13, "Enter"}, {16, "Shift"},
        {17, "Ctrl"}, {18, "Alt"}, {19, "Pause"}, {20, "Caps Lock"}, {27, "Esc"}, {32, "Space"},
        {33, "Page Up"}, {34, "Page Down"}, {35, "End"}, {36, "Home"}, {37, "Left"}, {38, "Up"},
        {39, "Right"}, {40, "Down"}, {44, "Print Screen"}, {45, "Insert"}, {46, "Delete"},
        {91, "Left Windows"}, {92, "Right Windows"}, {93, "Menu"}, {106, "Num *"}, {107, "Num +"},
        {109, "Num minus"}, {110, "Num ."}, {111, "Num /"}, {144, "Num Lock"}, {145, "Scroll Lock"},
        {160, "Left Shift"}, {161, "Right Shift"}, {162, "Left Ctrl"}, {163, "Right Ctrl"},
        {164, "Left Alt"}, {165, "Right Alt"}, {186, "Semicolon"}, {187, "Equals"}, {188, "Comma"},
        {189, "Minus"}, {190, "Period"}, {191, "Slash"}, {192, "Grave accent"}, {219, "Left bracket"},
        {220, "Backslash"}, {221, "Right bracket"}, {222, "Apostrophe"}, {226, "Angle bracket"},
        {256, "Wheel up"}, {257, "Wheel down"},
    },
};

// The German entry, kept line for line in the same order as kEnglish so that each index holds the
// same meaning. Its key table uses the same codes as the English one. Letters such as "ü", "ß" or
// "Ä" stay UTF-8 here and are only turned into Windows-1252 when WriteLocalization writes them.
const Language kGerman = {
    "de",
    "Deutsch",
    {"An", "Aus", "Ja", "Nein", "Niedrig", "Mittel", "Hoch", "Zurück", "Start", "Abbrechen", "Löschen",
     "Speichern"},
    {
        "Zurück zum Flug",                          // 0
        "Spiel starten",                             // 1
        "Optionen",                                  // 2
        "Steuerung",                                 // 3
        "Beenden",                                   // 4
        "Auflösung",                                // 5
        "Grafikqualität",                           // 6
        "Texturfilter",                              // 7
        "Vollbild",                                  // 8
        "Im Fenster",                                // 9
        "Nachbearbeitung",                           // 10
        "Überstrahlen",                             // 11
        "Sichtweite",                                // 12
        "Zurück",                                   // 13
        "Empfindlichkeit",                           // 14
        "Maus invertieren",                          // 15
        "Ton",                                       // 16
        "Lautstärke Effekte",                       // 17
        "Bewegungsunschärfe",                       // 18
        "Schatten",                                  // 19
        "Lautstärke Musik",                         // 20
        "Tiefenschärfe",                            // 21
        "Wähle einen Eintrag mit der Maus und bestätige mit Enter oder einem Klick; die Pfeiltasten "
        "und die Pfeile daneben ändern seinen Wert. Eine neue Auflösung und die Fensterart gelten ab "
        "dem nächsten Start.",  // 22
        "Tastenbelegung",                            // 23
        "Tastatur",                                  // 24
        "Controller",                                // 25
        "Hubschrauber",                              // 26
        "Neue Mission",                              // 27
        "Mission",                                   // 28
        "Freier Flug",                               // 29
        "Einsatzbesprechung",                        // 30
        "Mitwirkende",                               // 31
        "Laden",                                     // 32
        "Fliege zum markierten Gebiet, nimm alle Hilfesuchenden auf und bringe sie in Sicherheit.",  // 33
        "Neuer freier Flug",                         // 34
        "Mission erfüllt",                          // 35
        "Mission gescheitert",                       // 36
        "Verbleibende Zeit",                         // 37
        "Gerettete Personen",                        // 38
        "Klicken, um diesen Piloten zu wählen",     // 39
        "Profile",                                   // 40
        "Klicken, um einen neuen Piloten anzulegen", // 41
        "Klicken, um diesen Piloten zu löschen",    // 42
        "Piloten löschen? Haken löscht, Kreuz oder Esc behält.",  // 43
        "Namen des Piloten eingeben und Enter drücken",  // 44
        "Hangar verlassen",                          // 45
        "Wetter",                                    // 46
        "Tageszeit",                                 // 47
        "Freier Flug",                               // 48
        "Pilotenstatistik",                          // 49
        " Taste oder Knopf drücken",                // 50
        "Nächste Seite",                            // 51
        "Pause",                                     // 52
        "Freier Platz",                              // 53
        "Gespeichert",                               // 54
        "Vorige Seite",                              // 55
        "Zurück zum Hauptmenü",                     // 56
        "Zeit und Wetter",                           // 57
        "Hubschrauber",                              // 58
        "Mission",                                   // 59
        "Zurück",                                   // 60
        "Mission",                                   // 61
        "Gebiet",                                    // 62
        "Start",                                     // 63
        "Pilotenstatistik",                          // 64
        "Bewertung",                                 // 65
        "Bewölkt",                                  // 66
        "Regen",                                     // 67
        "Sturm",                                     // 68
        "Nebel",                                     // 69
        "Präzisionsmodus",                          // 70
        "Erlaubt",                                   // 71
        "Nicht erlaubt",                             // 72
        "Noch nicht verfügbar",                     // 73
        "Sammle mehr Karrierepunkte",                // 74
        "Rotorfall Rettungsflieger",                 // 75
        "Hubschraubersteuerung",                     // 76
        "Unterstützt",                              // 77
        "Standard",                                  // 78
        "Rotordrehzahl",                             // 79
        "Flughöhe",                                 // 80
        "Sprache",                                   // 81
        "Experte",                                   // 82
        "Totzone des Controllers",                   // 83
        "Doppeltippen für volle Leistung",          // 84
        "Randloses Fenster",                         // 85
        "Dieser Einsatz nimmt diesen Hubschrauber nicht: wähle auf der Seite Hubschrauber einen anderen.",  // 86
    },
    {"Flugzeit:", "Geflogene Strecke:", "Erfüllte Missionen:", "Abstürze:", "Karrierepunkte:", "Rang:"},
    {"Höhe", "Länge", "Gewicht", "Geschwindigkeit", "Reichweite", "Gipfelhöhe", "Sitze: %d"},
    {
        "Kollektiv hoch", "Kollektiv runter", "Schweben", "Gieren links", "Gieren rechts", "Nase runter",
        "Nase hoch", "Rollen links", "Rollen rechts", "Motor an/aus", "Präzisionsmodus",
        "Benutzen / einsteigen / aussteigen", "Seilwinde / Fahrzeug aufrichten", "Hilfe", "Suchscheinwerfer",
        "Verfolgeransicht", "Cockpitansicht", "Umkreisende Ansicht", "Meldungsfenster", "Neu ansetzen / Neustart",
        "HUD Anordnung", "Rennen", "Springen", "Vorwärts gehen", "Rückwärts gehen", "Links gehen",
        "Rechts gehen", "Nach oben sehen", "Nach unten sehen", "Nach links sehen", "Nach rechts sehen",
        "Mausmodus",
    },
    {
        "\"Steuerkreuz hoch\"", "\"Steuerkreuz runter\"", "\"Steuerkreuz links\"", "\"Steuerkreuz rechts\"",
        "Start", "Zurück", "A", "B", "X", "Y", "\"Linker Stick\"", "\"Rechter Stick\"",
        "\"Linke Schultertaste\"", "\"Rechte Schultertaste\"", "\"Linker Trigger\"", "\"Rechter Trigger\"",
        "\"Linker Stick links\"", "\"Linker Stick rechts\"", "\"Linker Stick hoch\"", "\"Linker Stick runter\"",
        "\"Rechter Stick links\"", "\"Rechter Stick rechts\"", "\"Rechter Stick hoch\"",
        "\"Rechter Stick runter\"", "Keine",
    },
    "Rotorfall Tal",
    "Taste",
    {
        {1, "Linke Maustaste"}, {2, "Rechte Maustaste"}, {4, "Mittlere Maus"}, {5, "Maustaste 4"},
        {6, "Maustaste 5"}, {8, "Rücktaste"}, {9, "Tab"}, {12, "Entf Block"}, {13, "Eingabe"},
        {16, "Umschalt"}, {17, "Strg"}, {18, "Alt"}, {19, "Pause"}, {20, "Feststell"}, {27, "Esc"},
        {32, "Leertaste"}, {33, "Bild auf"}, {34, "Bild ab"}, {35, "Ende"}, {36, "Pos1"}, {37, "Links"},
        {38, "Oben"}, {39, "Rechts"}, {40, "Unten"}, {44, "Druck"}, {45, "Einfg"}, {46, "Entf"},
        {91, "Linke Windows"}, {92, "Rechte Windows"}, {93, "Menü"}, {106, "Num *"}, {107, "Num +"},
        {109, "Num minus"}, {110, "Num Komma"}, {111, "Num /"}, {144, "Num"}, {145, "Rollen"},
        {160, "Umschalt links"}, {161, "Umschalt rechts"}, {162, "Strg links"}, {163, "Strg rechts"},
        {164, "Alt"}, {165, "Alt Gr"}, {186, "Ü"}, {187, "Plus"}, {188, "Komma"}, {189, "Minus"},
        {190, "Punkt"}, {191, "Raute"}, {192, "Ö"}, {219, "ß"}, {220, "Zirkumflex"},
        {221, "Akut"}, {222, "Ä"}, {226, "Kleiner als"}, {256, "Mausrad hoch"}, {257, "Mausrad runter"},
    },
};

// The order here is the order of both lists in lang.ini and of the per-language writes. A new
// Language is only written once it is listed here.
const Language* const kLanguages[] = {&kEnglish, &kGerman};

// "texts.gam": the game texts by line. The hints of a mission part near its
// point are lines 0 to 11 by the part's type less one (4, 5 and 9 also near a
// search point), line 13 the search point's own; 10 warns at the edge of the
// map, 14 names the cockpit view, 15 the searchlight; 11 and 16 to 21 are the
// rope's: going down, why it cannot, why it comes up; 22 names the key that
// puts a stuck ground vehicle back on its wheels (one %s), 23 offers free
// flight's restart (two %s), 24 is the failure message (two %s), 25 tells
// free flight's walking pilot the keys to the helicopter (two %s); 26 and 27
// say why a mission failed (its time ran out, the helicopter was wrecked) and
// 28 shows the time a timed part has left (one %s). No line
// may hold a '-': it ends the file. Free flight restarts only on a held
// restart key (a tap does nothing there), a failed mission starts again on a
// held one.
const char* const kGameTextsEn[] = {
    "Land next to the people waiting for help.",                 // 0
    "Hover above the person and lower the rope.",                // 1
    "Land beside the building.",                                 // 2
    "Set the load down on the marked spot.",                     // 3
    "Land on the marked spot.",                                  // 4
    "Fly low over the fire and release the water.",              // 5
    "Hook the cargo to the rope.",                               // 6
    "Follow the marked route.",                                  // 7
    "Bring the people to the hospital.",                         // 8
    "Land on the deck of the ship.",                             // 9
    "You are leaving the island. Turn back.",                    // 10
    "Hold steady: the rope is going down.",                      // 11
    "Welcome aboard.",                                           // 12
    "Search the area below for people in need.",                 // 13
    "Cockpit view",                                              // 14
    "Searchlight on",                                            // 15
    "Too low or blocked: the rope cannot go down.",              // 16
    "Too high above the person for the rope.",                   // 17
    "Too fast for the rope. Slow down.",                         // 18
    "Too low or blocked: reeling the rope in.",                  // 19
    "Too high: reeling the rope in.",                            // 20
    "Too fast: reeling the rope in.",                            // 21
    "Press %s to put the vehicle back on its wheels.",           // 22
    "Hold %s to try again or press %s to leave free flight.",    // 23
    "Mission failed. Hold %s to start again or press %s for the menu.", // 24
    "Walk to the helicopter with %s and enter it with %s.",        // 25
    "Time is up.",                                               // 26
    "The helicopter crashed.",                                   // 27
    "Time left %s",                                              // 28
};
// The German lines must keep the English line numbers and the same count of %s per line: one in 22
// and 28, two in 23, 24 and 25. The line number and the placeholders are what stay fixed, not the
// wording.
const char* const kGameTextsDe[] = {
    "Lande neben den Wartenden.",                                // 0
    "Schwebe über der Person und lass das Seil herab.",         // 1
    "Lande neben dem Gebäude.",                                 // 2
    "Setze die Last auf der markierten Stelle ab.",              // 3
    "Lande auf der markierten Stelle.",                          // 4
    "Fliege tief über das Feuer und lass das Wasser ab.",       // 5
    "Hänge die Fracht an das Seil.",                            // 6
    "Folge der markierten Strecke.",                             // 7
    "Bringe die Personen ins Krankenhaus.",                      // 8
    "Lande auf dem Deck des Schiffes.",                          // 9
    "Du verlässt die Insel. Kehre um.",                         // 10
    "Ruhig halten: das Seil geht hinunter.",                     // 11
    "Willkommen an Bord.",                                       // 12
    "Suche das Gebiet unter dir nach Hilfesuchenden ab.",        // 13
    "Cockpitansicht",                                            // 14
    "Suchscheinwerfer an",                                       // 15
    "Zu tief oder verdeckt: das Seil kann nicht hinunter.",      // 16
    "Zu hoch über der Person für das Seil.",                   // 17
    "Zu schnell für das Seil. Langsamer.",                      // 18
    "Zu tief oder verdeckt: das Seil wird eingeholt.",           // 19
    "Zu hoch: das Seil wird eingeholt.",                         // 20
    "Zu schnell: das Seil wird eingeholt.",                      // 21
    "Drücke %s, um das Fahrzeug wieder aufzurichten.",          // 22
    "Halte %s für einen neuen Versuch oder drücke %s zum Verlassen.", // 23
    "Einsatz gescheitert. Halte %s für einen Neustart oder drücke %s für das Menü.", // 24
    "Mit %s zum Hubschrauber gehen und mit %s einsteigen.",       // 25
    "Die Zeit ist abgelaufen.",                                  // 26
    "Der Hubschrauber ist abgestürzt.",                          // 27
    "Verbleibende Zeit %s",                                      // 28
};

// Builds texts.gam: each line of the chosen table followed by a newline, then one "-" line that
// ends the file.
std::string GameTexts(const char* code)
{
    // Only the exact code "de" picks German; any other code, including an unknown one, gets the
    // English lines.
    const bool german = std::string(code) == "de";
    std::string text;
    // Both arms of the ternary give a vector copy, because a bare array would decay to a pointer
    // there and the range-for would lose its length. The temporary vector lives until the loop
    // ends.
    for (const char* line : german ? std::vector<const char*>(std::begin(kGameTextsDe), std::end(kGameTextsDe))
                                   : std::vector<const char*>(std::begin(kGameTextsEn), std::end(kGameTextsEn)))
        text += std::string(line) + "\n";
    // The closing "-\n" is added after the last line, so the English table of 29 lines yields 30
    // lines.
    return text + "-\n";
}

// Puts each entry on its own line with no terminator, so callers add the "-\n" where a block needs
// one. An empty vector yields an empty string.
std::string Lines(const std::vector<const char*>& lines)
{
    std::string out;
    for (const char* line : lines)
        out += std::string(line) + "\n";
    return out;
}

// Builds keyname.ini as 258 lines, where line n is the name of key code n. It fills in defaults
// first and lets later steps overwrite earlier ones, so the language's own table has the final
// say.
std::string KeyNames(const Language& lang)
{
    // One name per code 0 to 257, which is the range the table entries 256 and 257 need.
    std::vector<std::string> names(258);
    // Default for every code, for example "Taste 7" in German. This keeps every line filled even
    // where nothing below names the code.
    for (int vk = 0; vk < 258; ++vk)
        names[vk] = std::string(lang.unknownKey) + " " + std::to_string(vk);
    // The name of code 0 is chosen by comparing the code with "de", not taken from padNames. Any
    // language other than German gets "None".
    names[0] = "None";
    if (std::string(lang.code) == "de")
        names[0] = "Keine";
    // Codes 48 to 57 are named by their own digit character, for example code 53 is "5".
    for (int vk = '0'; vk <= '9'; ++vk)
        names[vk] = std::string(1, (char)vk);
    // Codes 65 to 90 are named by their own capital letter, for example code 71 is "G".
    for (int vk = 'A'; vk <= 'Z'; ++vk)
        names[vk] = std::string(1, (char)vk);
    // Codes 96 to 105 become "Num 0" to "Num 9" in every language.
    for (int n = 0; n <= 9; ++n)
        names[96 + n] = "Num " + std::to_string(n);
    // Codes 112 to 135 become "F1" to "F24". Starting at 111 + 1 leaves code 111 to the table
    // entry "Num /".
    for (int n = 1; n <= 24; ++n)
        names[111 + n] = "F" + std::to_string(n);
    // Table names are applied last, so they replace defaults. If a code appeared twice, the later
    // entry would win.
    for (const auto& k : lang.keyNames)
        names[k.first] = k.second;
    std::string out;
    // One name per line with no '-' terminator. Line order is code order, so the file always has
    // 258 lines.
    for (const std::string& n : names)
        out += n + "\n";
    return out;
}

// Builds map.ini: the map name, then 11 pairs, each with a label line and a value line, for 23
// lines in all and no terminator. Only helipad x and z (indices 0 and 2) and the heading come from
// the layout; the rest are fixed values.
std::string MapIni(const Language& lang, const contentgen::IslandLayout& isl)
{
    // The player's helicopter (or the add-on plane) stands on the centre of
    // the harbour helipad. The pilot starts on foot on the open, level pad
    // 10 m to the -z side of it, inside the pad's corner lights, looking at it.
    char heliX[16], heliZ[16], heliDir[16], playerX[16], playerZ[16];
    // "%.1f" rounds to one decimal, so a helipad x of 123.45 is written as "123.5". The 16-byte
    // buffers hold far more than the 10 characters a value may have, and snprintf cuts off rather
    // than overrun.
    snprintf(heliX, sizeof heliX, "%.1f", isl.helipad[0]);
    snprintf(heliZ, sizeof heliZ, "%.1f", isl.helipad[2]);
    snprintf(heliDir, sizeof heliDir, "%.1f", isl.helipadHeading);
    snprintf(playerX, sizeof playerX, "%.1f", isl.helipad[0]);
    // The pilot shares the helicopter's x and stands 10 m lower in z, so a helipad z of 50.0 gives
    // "40.0". With the fixed "player dir" of 180.0, this is how the pilot faces the helicopter.
    snprintf(playerZ, sizeof playerZ, "%.1f", isl.helipad[2] - 10.0f);
    // Label and value lines hold at most 10 characters each.
    const char* pairs[11][2] = {
        {"heli x", heliX}, {"heli z", heliZ}, {"heli dir", heliDir},
        {"player x", playerX}, {"player z", playerZ}, {"player dir", "180.0"},
        {"tex scale", "1.0"}, {"weather", "0"}, {"reserved", "0.0"}, {"reserved", "0.0"}, {"reserved", "0.0"},
    };
    // The map name heads the file; the loop then adds each label and its value on separate lines,
    // in array order. The three "reserved" labels each keep their own pair.
    std::string out = std::string(lang.mapName) + "\n";
    for (const auto& p : pairs)
        out += std::string(p[0]) + "\n" + p[1] + "\n";
    return out;
}

// Writes every localisation file through out. The result is true only if every single write
// succeeded.
bool WriteLocalization(contentgen::Output& out)
{
    // Collects codes and names in kLanguages order, so line n of each list describes the same
    // language.
    std::string codes, names;
    for (const Language* lang : kLanguages) {
        codes += std::string(lang->code) + "\n";
        names += std::string(lang->name) + "\n";
    }
    // The island layout is built once, before the loop, and every language's map.ini reads the
    // same positions from it.
    const contentgen::IslandLayout isl = contentgen::BuildIslandLayout();
    // Two '-'-terminated lists; with both languages the file reads "en", "de", "-", "English",
    // "Deutsch", "-". Unlike the per-language files, it is written without the Windows-1252
    // conversion.
    bool ok = out.WriteText("localization/lang.ini", codes + "-\n" + names + "-\n");
    // The default code is written as a fixed "en", not taken from kLanguages.
    ok &= out.WriteText("localization/default.ini", "en\n");
    // Each language gets its own set of six files under its own folder.
    for (const Language* lang : kLanguages) {
        // For example "localization/de/data/", which the lambda below prefixes to each file name.
        const std::string dir = std::string("localization/") + lang->code + "/data/";
        // The texts are written here in UTF-8; the game and its fonts read Windows-1252.
        auto write = [&](const char* name, const std::string& text) {
            // The lambda captures dir and out by reference, so every call within one iteration
            // writes into that language's folder.
            return out.WriteText(dir + name, contentgen::ToCp1252(text));
        };
        // The four blocks go in field order, each closed by a '-' line. Moving a block would
        // change which block every text lands in.
        ok &= write("menu.gam", Lines(lang->words) + "-\n" + Lines(lang->texts) + "-\n" + Lines(lang->stats) +
                                    "-\n" + Lines(lang->sheet) + "-\n");
        // Each of these &= steps runs its write even after an earlier failure, because &= on a
        // bool does not short-circuit. A failed write therefore does not stop the remaining files
        // from being written.
        ok &= write("keys.gam", Lines(lang->actions) + "-\n");
        ok &= write("texts.gam", GameTexts(lang->code));
        ok &= write("keyname.ini", KeyNames(*lang));
        ok &= write("xb_input_name.ini", Lines(lang->padNames));
        // map.ini receives the same layout isl for every language; only its first line, the map
        // name, differs.
        ok &= write("map.ini", MapIni(*lang, isl));
    }
    // False if any of the writes above failed, including lang.ini and default.ini.
    return ok;
}

// Defined at namespace scope, so it is constructed during static initialisation with the name
// "localization", the number 20 and WriteLocalization.
contentgen::Step sLocalization("localization", 20, WriteLocalization);

}  // namespace
