/*
 * Holds the uninstaller's texts for seven languages in one table built on first use, each entry
 * pairing a lower-case language word with a complete UninstallTexts. uninstallTexts compares the
 * given word against the words in table order, ignoring case, and returns a reference to the first
 * match, or to the first entry when nothing matches. The table is a function-local static, so the
 * references it hands out stay valid for the rest of the program, and C++ guarantees it is built
 * only once even under concurrent first calls. Every message except product holds "%1", which
 * callers fill with the product name.
 */
#include "UninstallTexts.h"

#include <array>
#include <utility>

namespace zrv::tools {
namespace {

// The brands follow the language, as in the setup wizard: French is QuilMail's, Swedish Fjorn's.
const std::array<std::pair<const char*, UninstallTexts>, 7>& table()
{
    // Each entry lists its texts in the struct's field order: product, confirm, done, failed,
    // damaged, busy, noRecord; a text put in the wrong position still compiles but shows the wrong
    // message. The product name is not the same in every language, so the title the user sees
    // follows the language word. The size 7 counts the entries and is repeated in table's return
    // type, so a new language must raise both.
    static const std::array<std::pair<const char*, UninstallTexts>, 7> texts{{
        {"english",
         {QStringLiteral("Zorva Inside"),
          QStringLiteral(
              "Are you sure you want to remove %1 and all of its components from this computer?"),
          QStringLiteral("%1 was removed from this computer."),
          QStringLiteral("%1 could not be removed completely. These changes could not be undone:"),
          QStringLiteral(
              "%1 cannot be removed: the record of its installation is damaged. Nothing was "
              "changed."),
          QStringLiteral("%1 cannot be removed now: its setup is running on this computer. Nothing "
                         "was changed. "
                         "Try again when it has ended."),
          QStringLiteral(
              "%1 cannot be removed: there is no record of its installation on this computer. "
              "Nothing was changed.")}},
        {"french",
         {QStringLiteral("QuilMail Inside"),
          QStringLiteral(
              "Voulez-vous vraiment supprimer %1 et tous ses composants de cet ordinateur ?"),
          QStringLiteral("%1 a été supprimé de cet ordinateur."),
          QStringLiteral(
              "%1 n'a pas pu être supprimé entièrement. Ces modifications n'ont pas pu être "
              "annulées :"),
          QStringLiteral(
              "%1 ne peut pas être supprimé : le journal de son installation est endommagé. Rien "
              "n'a été modifié."),
          QStringLiteral(
              "%1 ne peut pas être supprimé maintenant : son installation est en cours sur cet "
              "ordinateur. Rien n'a été modifié. Réessayez lorsqu'elle sera terminée."),
          QStringLiteral("%1 ne peut pas être supprimé : cet ordinateur n'a aucun journal de son "
                         "installation. "
                         "Rien n'a été modifié.")}},
        {"german",
         {QStringLiteral("Zorva Inside"),
          QStringLiteral(
              "Möchten Sie %1 und alle zugehörigen Komponenten wirklich von diesem Computer "
              "entfernen?"),
          QStringLiteral("%1 wurde von diesem Computer entfernt."),
          QStringLiteral(
              "%1 konnte nicht vollständig entfernt werden. Diese Änderungen konnten nicht "
              "rückgängig gemacht werden:"),
          QStringLiteral(
              "%1 kann nicht entfernt werden: Das Protokoll seiner Installation ist beschädigt. Es "
              "wurde nichts geändert."),
          QStringLiteral(
              "%1 kann jetzt nicht entfernt werden: Sein Setup läuft auf diesem Computer. Es wurde "
              "nichts geändert. Versuchen Sie es erneut, wenn es beendet ist."),
          QStringLiteral(
              "%1 kann nicht entfernt werden: Auf diesem Computer gibt es kein Protokoll seiner "
              "Installation. Es wurde nichts geändert.")}},
        {"italian",
         {QStringLiteral("Zorva Inside"),
          QStringLiteral("Rimuovere davvero %1 e tutti i suoi componenti da questo computer?"),
          QStringLiteral("%1 è stato rimosso da questo computer."),
          QStringLiteral(
              "Non è stato possibile rimuovere completamente %1. Queste modifiche non sono state "
              "annullate:"),
          QStringLiteral(
              "Impossibile rimuovere %1: il registro della sua installazione è danneggiato. Non è "
              "stato modificato nulla."),
          QStringLiteral("Impossibile rimuovere %1 ora: la sua installazione è in corso su questo "
                         "computer. Non "
                         "è stato modificato nulla. Riprovare al suo termine."),
          QStringLiteral(
              "Impossibile rimuovere %1: su questo computer non esiste alcun registro della sua "
              "installazione. Non è stato modificato nulla.")}},
        {"spanish",
         {QStringLiteral("Zorva Inside"),
          QStringLiteral(
              "¿Está seguro de que desea quitar %1 y todos sus componentes de este equipo?"),
          QStringLiteral("%1 se ha quitado de este equipo."),
          QStringLiteral(
              "No se pudo quitar %1 por completo. Estos cambios no se pudieron deshacer:"),
          QStringLiteral(
              "No se puede quitar %1: el registro de su instalación está dañado. No se ha cambiado "
              "nada."),
          QStringLiteral("No se puede quitar %1 ahora: su instalación se está ejecutando en este "
                         "equipo. No se "
                         "ha cambiado nada. Vuelva a intentarlo cuando haya terminado."),
          QStringLiteral("No se puede quitar %1: no hay ningún registro de su instalación en este "
                         "equipo. No se "
                         "ha cambiado nada.")}},
        {"dutch",
         {QStringLiteral("Zorva Inside"),
          QStringLiteral(
              "Weet u zeker dat u %1 en alle onderdelen ervan van deze computer wilt verwijderen?"),
          QStringLiteral("%1 is van deze computer verwijderd."),
          QStringLiteral("%1 kon niet volledig worden verwijderd. Deze wijzigingen konden niet "
                         "ongedaan worden "
                         "gemaakt:"),
          QStringLiteral(
              "%1 kan niet worden verwijderd: het logboek van de installatie is beschadigd. Er is "
              "niets gewijzigd."),
          QStringLiteral(
              "%1 kan nu niet worden verwijderd: de installatie ervan wordt op deze computer "
              "uitgevoerd. Er is niets gewijzigd. Probeer het opnieuw wanneer deze is voltooid."),
          QStringLiteral("%1 kan niet worden verwijderd: er is geen logboek van de installatie op "
                         "deze computer. "
                         "Er is niets gewijzigd.")}},
        {"swedish",
         {QStringLiteral("Fjorn Inside"),
          QStringLiteral("Är du säker på att du vill ta bort %1 och alla dess komponenter från den "
                         "här datorn?"),
          QStringLiteral("%1 har tagits bort från den här datorn."),
          QStringLiteral("%1 kunde inte tas bort helt. De här ändringarna kunde inte ångras:"),
          QStringLiteral(
              "%1 kan inte tas bort: installationens logg är skadad. Ingenting har ändrats."),
          QStringLiteral("%1 kan inte tas bort nu: installationen körs på den här datorn. "
                         "Ingenting har ändrats. "
                         "Försök igen när den är klar."),
          QStringLiteral(
              "%1 kan inte tas bort: det finns ingen logg över installationen på den här datorn. "
              "Ingenting har ändrats.")}},
    }};
    // A reference to the static table, never a copy.
    return texts;
}

} // namespace

// Linear search over seven entries; "French" and "FRENCH" both match "french", while a word not in
// the table, such as "fr", matches nothing.
const UninstallTexts& uninstallTexts(const QString& language)
{
    for (const auto& [word, texts] : table())
        if (language.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return texts;
    // The fallback is English only because English is listed first; reordering the table changes
    // what unknown words get.
    return table().front().second;
}

} // namespace zrv::tools
