#include "config/lang_lookup.h"

#include "config/lang_texts.h"

#include <map>
#include <utility>

namespace {

// The Cancel caption of the dialogs and of the work-list and project questions.
constexpr const char* kCancel = "&Abbrechen";

struct Entry {
    int section, index;
    const char* text;  // lines separated by "\n"
};

// Halvorn's German texts, as its German language file has them, for every
// key a core or dialog shows before the language texts are loaded.
const Entry kBuiltIn[] = {
    {0, 7, kCancel},
    {0, 8, "&Ja"},
    {0, 9, "&Nein"},
    {0, 13, "Datei @P1 existiert bereits - überschreiben ?"},
    {0, 17, "Seite: "},
    {0, 18, "Drucken"},
    {0, 40, "Druckdatum"},
    {0, 41, "Dateidatum"},
    {0, 52, "Die Datei @P1 konnte nicht vollständig gelesen werden:\nZeile @P2 ist keine gültige Listenzeile (verworfene Zeilen: @P3).\nDie gelesenen Zeilen werden als neue Liste gezeigt; Speichern fragt nach einem Dateinamen."},
    {0, 53, "Die Datei @P1 ist leer.\nSie wird als neue Liste gezeigt; Speichern fragt nach einem Dateinamen."},
    {2, 8, "Leerzeile einfügen"},
    {3, 0, "Neues Projekt"},
    {4, 0, "Umr."},
    {4, 1, "Adr."},
    {4, 2, "Satz"},
    {4, 3, "Id"},
    {4, 4, "Name"},
    {4, 5, "Wert"},
    {4, 6, "Bemerkungen"},
    {4, 7, "Neue Arbeitsliste "},
    {4, 8, "Speichern"},
    {4, 9, "Speichern unter"},
    {4, 10, "Unbekannter Umrichter"},
    {4, 11, "Unbekannter Parameter"},
    {4, 12, "Nicht aktuell"},
    {4, 15, "Arbeitsliste speichern"},
    {4, 16, "Die Arbeitsliste @P1 wurde geändert.\nSoll sie gespeichert werden?"},
    {4, 17, "Datei überschreiben"},
    {4, 18, "Die Datei @P1 existiert bereits.\nSoll sie überschrieben werden?"},
    {4, 19, "Zum Projekt hinzufügen"},
    {4, 20, "Aus Projekt entfernen"},
    {4, 21, "Die Arbeitsliste konnte nicht geöffnet werden."},
    {4, 22, "Parameter einfügen"},
    {4, 23, "Spaltenbreite zurücksetzen"},
    {4, 24, "Die Arbeitsliste @P1 konnte nicht vollständig gelesen werden:\nZeile @P2: die Spaltenbreite ist keine Zahl.\nDie Zeilen davor werden als neue Liste gezeigt; Speichern fragt nach einem Dateinamen."},
    {5, 0, "Umrichter bearbeiten"},
    {5, 2, "Satzadressierung"},
    {5, 3, "Wert bearbeiten"},
    {5, 4, "Bemerkung bearbeiten"},
    {5, 5, "Ausschneiden"},
    {5, 6, "Kopieren"},
    {5, 7, "Einfügen"},
    {5, 8, "Entfernen"},
    {5, 9, "Alles markieren"},
    {5, 10, "Öffnen"},
    {5, 15, "Alle Dateien"},
    {5, 17, "Arbeitslisten"},
    {7, 0, "Projekt bearbeiten"},
    {7, 1, "Allgemein"},
    {7, 2, "Umrichterliste"},
    {7, 3, "Arbeitslisten"},
    {7, 4, "Parameterlisten"},
    {7, 5, "Scope"},
    {7, 6, "Notizen"},
    {7, 7, "Projektname:"},
    {7, 8, "Überwchungsinterval:"},
    {7, 9, "Bemerkungen:"},
    {7, 10, kCancel},
    {7, 11, "&OK"},
    {7, 12, "&Hinzufügen"},
    {7, 13, "&Entfernen"},
    {7, 14, "Umrichter &bearbeiten"},
    {7, 15, "&Hinzufügen..."},
    {7, 16, "&Dateien entfernen"},
    {7, 17, "Adr."},
    {7, 18, "Name"},
    {7, 19, "Cfg-Id"},
    {7, 20, "Protokoll"},
    {7, 21, "Inv:"},
    {7, 22, "Name:"},
    {7, 23, "Pfad:"},
    {7, 26, "Name:"},
    {7, 27, "Umrichteradr.:"},
    {7, 28, "Konfiguration auswählen"},
    {7, 29, "Konfiguration auswählen für Umrichteradresse"},
    {7, 30, "Gerätegruppe:"},
    {7, 31, "Alle Gruppen"},
    {7, 32, "0: Automatik"},
    {7, 33, "Es sind Verknüpfte Dateien vorhanden.\nSie können:\na) Die neue Adresse für alle Verknüpfungen übernehmen\nb) Die verknüpften Dateien aus dem Projekt entfernen\nc) Die Aktion abbrechen"},
    {7, 34, "Es sind Verknüpfte Dateien vorhanden.\nSie können:\na) Die verknüpften Dateien aus dem Projekt entfernen\nb) Die Aktion abbrechen"},
    {7, 35, "Achtung"},
    {7, 36, "&Übernehmen"},
    {7, 40, "Cfg-Id @P1 wurde von Umrichter @P2 gelesen.\nSoll die Konfiguraion gespeichert werden ?"},
    {7, 41, "&Ja"},
    {7, 42, "&Nein"},
    {7, 43, "Umrichter"},
    {7, 44, "Soll die Datei @P1\nzum Projekt hinzugefügt werden?"},
    {7, 45, "Datei Hinzufügen"},
    {7, 46, "Zelk ist ein Punkt zu Punkt Protokoll.\nSie können max. einen Umrichter mit diesem\nProtokoll in Ihrem Projekt verwalten."},
    {7, 48, "Umrichteradresse bereits belegt."},
    {7, 49, "Es wurde kein Umrichter gefunden.\nMöchten Sie eine Konfiguration für einen DIN-66019-Umrichter auswählen?"},
    {7, 50, "Für Umrichter @P1 wurde Cfg-Id @P2 ermittelt.\nDie Konfiguraion konnte weder aus einer Konfigurationsdatei,\nnoch aus dem Umrichter eingelesen werden.\nSie können entweder eine verfügbare Konfiguration auswählen,\noder den Vorgang abbrechen"},
    {7, 51, "Folgende Dateien konnten nicht kopiert werden:"},
    {7, 52, "Mit den aktuellen Einstellungen konnte kein\nUmrichter erkannt werden.\nDIN66019, Umrichter: @P1\n@P2\nWollen Sie, das die Suche mit anderen\nBaudraten fortgesetzt wird ?"},
    {7, 53, "Umrichter suchen"},
    {7, 54, "An Umrichteradresse @P1\nwurde eine abweichende CFG-ID festgestellt.\nAktuelle CFG-ID des Projektes: @P2\nAktuelle CFG-ID des Umrichters: @P3\nWollen Sie die neue CFG-ID verwenden ?"},
    {7, 55, "&Neue CFG-ID verwenden"},
    {7, 56, "&Alte CFG-ID beibehalten"},
    {7, 57, "Aus&wählen"},
    {7, 58, "Datei @P1\nkonnte nicht geschrieben werden"},
};

const std::map<std::pair<int, int>, QStringList>& builtIn()
{
    static const std::map<std::pair<int, int>, QStringList> table = [] {
        std::map<std::pair<int, int>, QStringList> t;
        for (const Entry& e : kBuiltIn)
            t.emplace(std::pair{e.section, e.index}, QString::fromUtf8(e.text).split(u'\n'));
        return t;
    }();
    return table;
}

}  // namespace

namespace LangLookup {

const QStringList* BuiltIn(int Section, int Index)
{
    const auto& t = builtIn();
    const auto it = t.find({Section, Index});
    return it == t.end() ? nullptr : &it->second;
}

std::vector<std::pair<int, int>> BuiltInKeys()
{
    std::vector<std::pair<int, int>> keys;
    for (const auto& [key, lines] : builtIn())
        keys.push_back(key);
    return keys;
}

QStringList Lines(const TVortalinText* Texts, int Section, int Index)
{
    const QStringList* l = Texts ? Texts->GetStrings(Section, Index) : BuiltIn(Section, Index);
    return l ? *l : QStringList{QStringLiteral("???")};
}

QString Text(const TVortalinText* Texts, int Section, int Index)
{
    if (Texts)
        return Texts->GetText(Section, Index);
    const QStringList* l = BuiltIn(Section, Index);
    return l && !l->isEmpty() ? l->first() : QStringLiteral("???");
}

QString Joined(const TVortalinText* Texts, int Section, int Index)
{
    return Lines(Texts, Section, Index).join(u'\n');
}

}  // namespace LangLookup
