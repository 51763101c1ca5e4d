/*
 * Holds the wizard's built-in start texts: one row per lcid, ending with a row whose lcid is 0.
 * startTextsOf picks a row by exact lcid and falls back to that last row. serverFailureText goes
 * from a language to its brand profile's lcid, then to that row's serverFailure text, and uses the
 * English text when the row leaves it null. Rows differ in which texts they fill: the 1033 row
 * leaves four texts null and the lcid-0 row five, so any reader of a row must handle null texts.
 * The texts keep their own line breaks, \r\n or <br>, and the brand names of their rows.
 */
#include "config/StartTexts.h"

#include "config/BrandProfile.h"

#include <array>

namespace zrv::setup {

namespace EnglishStartTexts {
// These English texts break their lines with \r\n, where most rows use <br>. Each text is one
// literal whose pieces the compiler joins, so no line break enters it except the written ones.
const char* const description =
    "You’re just a few minutes away from your own personal email account. \r\nIf you have an email "
    "client running on your computer (Office Outlook or Outlook Express) please close it now in "
    "order to complete the installation.\r\nSetup will guide you through the steps of creating a "
    "new personal email account, or upgrade of an existing Zorva Mail account. You can at any time "
    "in the process go back or cancel the installation. Please make sure you are connected to the "
    "internet.\r\nWe hope you’ll enjoy your new communication tool to stay in touch with friends "
    "and family.\r\n\r\n\r\nZorva Mail – The best email for life.";
const char* const installed =
    "Zorva Inside is already installed on this computer\r\nfor the account :\r\nIf you continue "
    "your current Zorva Inside installation\r\nwill be overwritten and the settings for this "
    "account will be lost.";
// The closing blank is part of the text, as stored.
const char* const mailClient = "Outlook / Outlook Express is running. Please close\r\nOutlook and "
                               "then restart the installation. ";
const char* const noConnection =
    "Connecting to Zorva inside. Please make sure that you are connected to the Internet.";
// The text that serverFailureText shows when the chosen row's own serverFailure is null.
const char* const serverFailure = "The setup server is not available at the moment (it may be "
                                  "under maintenance). Please try again later.";
} // namespace EnglishStartTexts

namespace {

// Written as the texts are stored: curly apostrophes, dashes and blanks are theirs.
const std::array<StartTexts, 8> Rows = {{
    {1033, "Welcome to Zorva Inside",
     "Choose the language in which you would like to install Zorva Inside.", "next", "cancel",
     "Zorva Inside", "ZORVA", nullptr, nullptr, nullptr, nullptr},
    {1031, "Willkommen zu Zorva Inside",
     "Bitte wählen Sie die Sprache in der Sie Zorva Inside installieren möchten.", "weiter",
     "abbrechen", "Zorva Inside", "ZORVA",
     "Sie sind nur wenige Schritte von Ihrem neuen Zorva eMail Account entfernt.<br>Wenn Sie auf "
     "Ihrem PC eine E-Mail Software (Office Outlook oder Outlook Express) installiert haben, "
     "schliessen Sie diese bitte nun, um mit der Installation fortzufahren.<br>Das Setup-Programm "
     "wird Sie durch alle Schritte zur Einrichtung Ihres neuen E-Mail Account oder zum Upgrade "
     "Ihres bestehenden Zorva E-Mail Accounts führen. Sie können den Prozess jederzeit abbrechen "
     "oder zurückgehen. Bitte stellen Sie sicher, dass eine Internet-Verbindung besteht.<br>Wir "
     "wünschen Ihnen viel Freude beim Kommunizieren.<br><br>Zorva Mail - E-Mail fürs Leben.",
     "Zorva Inside ist bereits auf diesem PC installiert<br>für den Nutzer: <br>Wenn Sie mit der "
     "derzeitigen Installation fortfahren<br>werden die Einstellungen für diesen Nutzer mit den "
     "neuen überschrieben.",
     "Ihr Outlook ist momentan geöffnet. Bitte schliessen Sie Outlook, damit Zorva Inside "
     "installiert werden kann.",
     "Der Installationsserver ist im Moment nicht erreichbar (vielleicht wird er gerade "
     "gewartet). Bitte versuchen Sie es später noch einmal."},
    {1036, "Bienvenue dans QuilMail Inside,", "Sélectionnez votre langue.", "Suivant", "Annuler",
     "QuilMail Inside", "QUIL",
     "Vous allez créer votre boîte aux lettres personnelle sur Internet en quelques minutes.<br>Si "
     "vous avez un logiciel de messagerie ouvert actuellement(Office Outlook or Outlook Express) "
     "veuillez le fermer afin de poursuivre l’installation.<br>Ce logiciel d’installation vous "
     "guidera à travers les différentes étapes de création de votre boîte aux lettres, ou de "
     "migration de votre boîte aux lettres QuilMail actuelle. A tout moment au cours de ce "
     "processus vous pourrez retourner en arrière ou l’annuler. Veuillez d’abord vous assurer que "
     "vous êtes bien connecté à Internet.<br>Nous espérons que vous appécierez votre nouvel outil "
     "de communication pour rester en contact avec la famille et les amis.<br><br>L'équipe "
     "QuilMail ",
     "QuilMail Inside est déjà installé sur cet ordinateur<br>pour la boîte aux lettres: <br>Si "
     "vous continuer la configuration actuelle de QuilMail Inside et l’accès à cette boîte aux "
     "lettres<br>seront perdus.",
     "Outlook/Outlook Express est en cours d’exécution. Veuillez fermer\r\nOutlook puis "
     "recommencer l’installation.",
     "Le serveur d’installation n’est pas disponible pour le moment (il est peut-être en "
     "maintenance). Veuillez réessayer plus tard."},
    {1040, "Benvenuto a Zorva Inside.",
     "Scegli il linguaggio che desideri per l'installazione di Zorva Inside.", "Successivo",
     "Annulla", "Zorva Inside", "ZORVA",
     "Sei a solo pochi minuti dal tuo account personale Zorva Mail.<br>Se hai un programma client "
     "di posta elettronica in esecuzione sul tuo computer (come Office Outlook o Outlook Express) "
     "ti preghiamo di chiuderlo per poter completare l'installazione.<br>L'installazione ti "
     "guiderà attraverso i passi necessari alla creazione di un nuovo account email personale, o "
     "all'aggiornamento di un account Zorva Mail esistente. Durante il processo di installazione "
     "potrai tornare indietro in ogni momento o annullare l'installazione. Assicurati di essere "
     "connesso ad Internet.<br>Ci auguriamo che troverai utile il tuo nuovo strumento di "
     "comunicazione, che ti fa star in contatto con i tuoi amici e la tua famiglia. <br><br>Zorva "
     "Mail - email for life.",
     "Zorva Inside risulta già installato su questo computer<br>per l'account : <br>Se continui, "
     "lil programma attualmente installato<br>sarà sovrascritto e perderai i dati del tuo account "
     "precedente.",
     "Outlook/Outlook Express è in esecuzione. Ti preghiamo di chiudere Outlook e di ripartire con "
     "l'installazione.",
     "Il server di installazione non è al momento disponibile (potrebbe essere in "
     "manutenzione). Riprova più tardi."},
    {1043, "Welkom bij Zorva Inside", "Kies je taal voor Zorva Inside", "volgende", "annuleren",
     "Zorva Inside", "ZORVA",
     "Binnen enkele minuten kun je gebruik maken van jouw Zorva Mail account. <br> Sluit Outlook "
     "of Outlook Express af, als je deze open hebt staan. <br> Stapsgewijs ga je jouw e-mail "
     "account of upgrade van je bestaande account installeren. Je kunt bij iedere stap terug in "
     "het installatie proces of annuleren. Controleer voor de zekerheid je internet "
     "verbinding.<br> We hopen dat je met veel plezier gebruik gaat maken van jouw nieuwe Zorva "
     "Mail account.<br><br>Zorva Mail - The best email for life",
     "Zorva Inside is al geïnstalleerd op deze computer<br>voor het account: <br>Als je doorgaat "
     "zal de huidige Zorva Inside installatie<br>overschreven worden en verlies je al je huidige "
     "instellingen van je account.",
     "Outlook/Outlook Express is actief. Sluit<br>Outlook a.u.b. en herstart de installatie.",
     "De installatieserver is op dit moment niet beschikbaar (misschien wordt er onderhoud "
     "uitgevoerd). Probeer het later opnieuw."},
    {1053, "Välkommen till Fjorn Inside", "Välj det språk som du vill använda på  Fjorn  Inside.",
     "Nästa", "Avbryt", "Fjorn Inside", "FJORN",
     "Du är nu endast ett par minuter ifrån ditt eget email konto.<br>Ifall du har en email-klient "
     "öppen på din dator(Office Outlook eller Outlook Express) vänligen avsluta programmet för att "
     "slutföra installationen.<br>Under installationen guidas du genom de olika stegen för att "
     "skapa ditt nya personliga mailkonto, eller uppgradera ditt befintliga Fjorn Mail konto. Du "
     "kan när som helst under processen gå tillbaka eller avsluta installationen. Säkerställ att "
     "du är uppkopplad till internet.<br>Vi hoppas att du kommer att uppskatta ditt nya verktyg "
     "för att kommunicera med familj och vänner.<br><br>Fjorn Mail - Med marknadens bästa "
     "spamskydd.",
     "Fjorn Inside är redan installerat på den här datorn<br>för kontot : <br>Om du fortsätter "
     "kommer din nuvarande installation<br>skrivas över och alla inställningar förloras..",
     "Outlook/Outlook Express är öppen. Stäng<br>Outlook och starta om installationen för att "
     "fortsätta.",
     "Installationsservern är inte tillgänglig just nu (den kan vara under underhåll). Försök "
     "igen senare."},
    {3082, "Bienvenido a Zorva Inside",
     "Elige el lenguaje en el que deseas realizar la instalación.", "siguiente", "cancelación",
     "Zorva Inside", "ZORVA",
     "Estás a pocos segundos de conseguir tu cuenta de correo personal.<br>Si tienes algún "
     "programa de correo electrónico Si tiene arrancado algún programa de correo electrónico "
     "(Office Outlook o Outlook Express) por favor, ciérralo para poder completar la "
     "instalación.<br>La configuración te guiará a través de los distintos pasos para la creación "
     "de tu nueva cuenta o para ampliar tu actual cuenta de correo. En cualquier momento podrás "
     "volver atrás o cancelar la instalación. Por favor, asegúrate que estás conectado a "
     "Internet.<br>Esperamos que disfrutes de nuestra nueva herramienta de comunicación para estar "
     "en contacto con tus amigos y familiares.<br><br>Zorva Mail - El mejor email para toda la "
     "vida.",
     "Zorva Inside ya está instalado en tu ordenador<br> : <br>Si continuas la instalacción de "
     "Zorva Inside<br>sobreescribirás tu configuración y perderás los cambios.",
     " Outlook/Outlook Express está encendido. Por favor, cierra<br>Outlook y reinicia el programa "
     "de nuevo.",
     "El servidor de instalación no está disponible en este momento (puede que esté en "
     "mantenimiento). Por favor, inténtalo de nuevo más tarde."},
    {0, "Welcome to Zorva Inside",
     "Choose the language in which you would like to install Zorva Inside.", nullptr, nullptr,
     "Zorva Inside", "ZORVA", nullptr, nullptr,
     "Your outlook is currently running.To continue with Zorva Inside installation please close "
     "it.",
     nullptr},
}};

} // namespace

// Scans the rows in order and returns the first one with this lcid, so a repeated lcid would leave
// the later row unreachable. The order of rows matters only for such duplicates and for the
// fallback, which must be the last row. The returned reference points into the static rows and
// stays valid for the whole run.
const StartTexts& startTextsOf(int lcid)
{
    for (const StartTexts& row : Rows)
        if (row.lcid == lcid)
            return row;
    // Any lcid not found, 0 included, gets the last row. That holds only while the array's
    // declared size, 8, equals the number of rows written; a larger size would add an unwritten
    // last slot and make it the fallback.
    return Rows.back();
}

QString serverFailureText(const QString& language)
{
    // The row is chosen by the brand profile's lcid, not by the language string. For a language
    // whose profile gives an lcid that no row holds, the lcid-0 row is used.
    const char* text = startTextsOf(brandProfileOf(language).lcid).serverFailure;
    // A null text falls back to the English one. fromUtf8 reads the literal's bytes as UTF-8, so
    // letters such as ä or ’ come out right only when the source is compiled with UTF-8 string
    // literals.
    return QString::fromUtf8(text ? text : EnglishStartTexts::serverFailure);
}

} // namespace zrv::setup
