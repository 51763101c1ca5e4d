/*
 * Parses the zrv-service command line and runs one of four commands: serving, printing the
 * profile, listing accounts or adding one. runServiceCommand parses every known option up front,
 * then dispatches on the positional words, and Options::onlyAllows refuses any option that belongs
 * to another command. serve loads the profile and applies --port, --scheme and --fault. It then
 * blocks the stop signals, prepares the data folder and issues a certificate. It binds a TLS
 * server and a plain server that share one router, writes the effective profile and waits for
 * SIGINT or SIGTERM.
 */
#include "ServiceCommand.h"

#include "AccountStore.h"
#include "CertificateAuthority.h"
#include "DataFolder.h"
#include "FaultInjector.h"
#include "HostRouter.h"
#include "HttpServer.h"
#include "ReleaseSigner.h"
#include "ServiceProfile.h"
#include "ServiceRouter.h"

#include <QCommandLineParser>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <libxml/parser.h>
#include <optional>
#include <pthread.h>

namespace zrv::service {

namespace {

const QString Usage = QStringLiteral(
    "usage: zrv-service [--port N] [--scheme https|http] [--data DIR] [--profile FILE]\n"
    "                   [--fault PATH:RULES]...\n"
    "       zrv-service profile [--profile FILE]\n"
    "       zrv-service account add ADDRESS PASSWORD [--country CODE] [--paying N] [--base64] "
    "[--data DIR]\n"
    "       zrv-service account list [--data DIR]\n"
    "A PASSWORD of \"-\" is read from the standard input.\n"
    "The programs' scheme (by default the profile's) is served on --port (by default the\n"
    "profile's), the other one on a free port; the first line of the output names the\n"
    "first: \"listening on 127.0.0.1:PORT\".\n"
    "Fault rules (tests only): status=CODE, delay=MS, cut (half the body) or cut=BYTES,\n"
    "rate=BYTES_PER_SECOND, flip=OFFSET (that byte of the body XOR 1, after signing).\n");

// Writes to stderr with the program name and hands back the exit code, so callers can write return
// fail(...); the default 1 is a runtime failure, and callers pass 2 for usage errors.
int fail(const QString& message, int code = 1)
{
    std::fprintf(stderr, "zrv-service: %s\n", qPrintable(message));
    return code;
}

// Holds the parser and every option it knows, so that parsing accepts all of them; each command
// then narrows them with onlyAllows.
struct Options
{
    QCommandLineParser parser;
    QCommandLineOption port{QStringLiteral("port"), {}, QStringLiteral("N")};
    QCommandLineOption scheme{QStringLiteral("scheme"), {}, QStringLiteral("SCHEME")};
    QCommandLineOption data{QStringLiteral("data"), {}, QStringLiteral("DIR")};
    QCommandLineOption profile{QStringLiteral("profile"), {}, QStringLiteral("FILE")};
    QCommandLineOption fault{QStringLiteral("fault"), {}, QStringLiteral("PATH:RULES")};
    QCommandLineOption country{QStringLiteral("country"), {}, QStringLiteral("CODE")};
    QCommandLineOption paying{QStringLiteral("paying"), {}, QStringLiteral("N")};
    QCommandLineOption base64{QStringLiteral("base64")};
    // help is absent from onlyAllows' list, but runServiceCommand answers it before any dispatch,
    // so it works with every command.
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}};

    Options()
    {
        parser.addOptions({port, scheme, data, profile, fault, country, paying, base64, help});
    }

    QString dataDir() const
    {
        return parser.isSet(data) ? parser.value(data) : DataFolder::defaultPath();
    }
    // Only the options of the command may be given.
    bool onlyAllows(const QList<const QCommandLineOption*>& allowed, QString* error) const
    {
        // Checks each option except help; the first one that is set but not allowed gives the
        // error, named by its first name, e.g. "--fault does not belong to this command".
        const QList<const QCommandLineOption*> all = {&port,  &scheme,  &data,   &profile,
                                                      &fault, &country, &paying, &base64};
        for (const QCommandLineOption* option : all) {
            if (parser.isSet(*option) && !allowed.contains(option)) {
                *error = QStringLiteral("--%1 does not belong to this command")
                             .arg(option->names().first());
                return false;
            }
        }
        return true;
    }
};

std::optional<ServiceProfile> loadProfile(const Options& options, QString* error)
{
    // An explicit --profile file wins; otherwise the profile comes from the environment.
    if (options.parser.isSet(options.profile))
        return ServiceProfile::load(options.parser.value(options.profile), error);
    return ServiceProfile::fromEnvironment(error);
}

// The country of an address's domain, by its last label.
QString countryOfDomain(const QString& address)
{
    const QString tld = address.section(QLatin1Char('.'), -1).toLower();
    if (tld == QLatin1String("fr"))
        return QStringLiteral("quilmail");
    if (ServiceProfile::countries().contains(tld))
        return tld;
    return QStringLiteral("uk");
}

int listAccounts(const Options& options)
{
    AccountStore accounts;
    QString error;
    // The store goes through DataFolder::prepare before it is listed; a failure there ends with
    // exit code 1.
    if (!DataFolder::prepare(options.dataDir(), accounts, &error))
        return fail(error);
    QTextStream out(stdout);
    // One tab-separated line per account: the address, then country, paying option and token kind
    // as key=value pairs.
    for (const Account& account : accounts.list())
        out << account.address << "\tcountry=" << account.country
            << "\tpaying=" << account.payingOption
            << "\ttoken=" << (account.base64Token ? "base64" : "plain") << '\n';
    return 0;
}

int addAccount(const Options& options, const QStringList& arguments)
{
    Account account;
    // words holds "account", "add", ADDRESS and PASSWORD, so index 2 is the address, which is
    // stored trimmed and lower-cased.
    account.address = arguments.at(2).trimmed().toLower();
    QByteArray password = arguments.at(3).toUtf8();
    // Reads one line of at most 255 bytes from stdin and zeroes the buffer after copying it.
    // Trailing CR and LF are stripped, and a failed read leaves the password empty.
    if (password == "-") {
        char line[256] = {};
        password = std::fgets(line, sizeof line, stdin) ? QByteArray(line) : QByteArray();
        std::memset(line, 0, sizeof line);
        while (password.endsWith('\n') || password.endsWith('\r'))
            password.chop(1);
    }
    account.country = options.parser.isSet(options.country)
                          ? options.parser.value(options.country).toLower()
                          : countryOfDomain(account.address);
    // This also covers an explicit --country fr, so that value and an address ending in .fr end up
    // with the same country.
    if (account.country == QLatin1String("fr"))
        account.country = QStringLiteral("quilmail");
    bool ok = true;
    // ok stays true when --paying is absent, so payingOption keeps the Account default;
    // non-numeric text is a usage error with code 2.
    if (options.parser.isSet(options.paying))
        account.payingOption = options.parser.value(options.paying).toInt(&ok);
    if (!ok)
        return fail(QStringLiteral("--paying needs a number"), 2);
    account.base64Token = options.parser.isSet(options.base64);
    AccountStore accounts;
    QString error;
    // add runs only after prepare succeeds; either failure leaves its message in error.
    const bool added = DataFolder::prepare(options.dataDir(), accounts, &error) &&
                       accounts.add(account, password, &error);
    // Zeroes the password copy whether or not the add succeeded.
    password.fill('\0');
    if (!added)
        return fail(error);
    std::printf("added %s\n", qPrintable(account.address));
    return 0;
}

int serve(const Options& options)
{
    QString error;
    std::optional<ServiceProfile> profile = loadProfile(options, &error);
    if (!profile)
        return fail(error, 2);
    bool ok = true;
    // toUInt sets ok to false on non-numeric text, and the range check catches values such as
    // 70000. Port 0 passes and lets the system pick a port.
    const uint port = options.parser.isSet(options.port)
                          ? options.parser.value(options.port).toUInt(&ok)
                          : profile->port();
    if (!ok || port > 65535)
        return fail(QStringLiteral("--port needs a number from 0 to 65535"), 2);
    // A --scheme value replaces the profile's before the check, so a bad scheme from either source
    // gives the same usage error.
    if (options.parser.isSet(options.scheme))
        profile->setScheme(options.parser.value(options.scheme));
    if (profile->scheme() != QLatin1String("https") && profile->scheme() != QLatin1String("http"))
        return fail(QStringLiteral("--scheme needs https or http"), 2);
    const bool programsUseTls = profile->scheme() == QLatin1String("https");
    FaultInjector faults;
    // Each --fault occurrence is parsed on its own; the first bad rule ends the command with code
    // 2.
    for (const QString& rules : options.parser.values(options.fault)) {
        const std::optional<Fault> fault = Fault::parse(rules, &error);
        if (!fault)
            return fail(error, 2);
        faults.add(*fault);
    }
    // The signals are taken by sigwait below; every thread started later inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A thread that existed with these signals unblocked could take SIGINT or SIGTERM, whose
    // default action ends the process without reaching sigwait.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a peer that has closed would otherwise raise SIGPIPE and end the process; with
    // the signal ignored, the write fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
    // Sets up libxml2's global state once, on the main thread, before any server thread exists.
    xmlInitParser();

    const QString dataDir = options.dataDir();
    AccountStore accounts;
    if (!DataFolder::prepare(dataDir, accounts, &error))
        return fail(error);
    const std::optional<CertificateAuthority> authority = DataFolder::authority(dataDir, &error);
    // The signer is looked up only when the authority loaded; otherwise it stays empty with the
    // authority's error in error. A present signer therefore also means a present authority, which
    // the issue call below dereferences.
    const std::optional<ReleaseSigner> signer =
        authority ? DataFolder::releaseSigner(dataDir, &error) : std::nullopt;
    if (!signer)
        return fail(error);
    // A fresh certificate at every start, so that it always names the profile's hosts;
    // its key never leaves the process.
    const std::optional<IssuedCertificate> certificate =
        authority->issue(HostRouter::certificateNames(*profile), &error);
    if (!certificate)
        return fail(error);
    HttpServer tlsServer(HttpServer::Tls{certificate->certificatePem, certificate->keyPem});
    HttpServer plainServer;
    HttpServer& programsServer = programsUseTls ? tlsServer : plainServer;
    HttpServer& otherServer = programsUseTls ? plainServer : tlsServer;
    // || short-circuits, so the second server is not bound once the first fails.
    if (!programsServer.bind(quint16(port), &error) || !otherServer.bind(0, &error))
        return fail(error);
    // With --port 0 this records the port actually bound, so the effective profile written below
    // names a reachable port.
    profile->setPort(programsServer.port());
    // The written profile carries the signer's public key, which is what the programs check
    // descriptor signatures against.
    profile->setReleaseKey(signer->publicKey());
    // The router keeps a pointer into the optional signer, which lives until serve returns, after
    // both servers have stopped.
    ServiceRouter router(*profile, dataDir, accounts, faults, &*signer);
    // The effective profile is written only after both servers have started, so it holds the bound
    // port.
    if (!programsServer.start(router, &error) || !otherServer.start(router, &error) ||
        !DataFolder::writeFile(dataDir + QStringLiteral("/effective-profile.ini"), profile->toIni(),
                               &error))
        return fail(error);
    // This is the first output line that the usage text promises; fflush sends it at once even
    // when stdout is a fully buffered pipe.
    std::printf("listening on 127.0.0.1:%u\n", unsigned(programsServer.port()));
    std::printf("also serving %s on 127.0.0.1:%u\n", programsUseTls ? "http" : "https",
                unsigned(otherServer.port()));
    std::fflush(stdout);

    int signal = 0;
    // Blocks the main thread until SIGINT or SIGTERM arrives; faults.interrupt then runs before
    // either server is stopped.
    sigwait(&stopSignals, &signal);
    faults.interrupt();
    programsServer.stop();
    otherServer.stop();
    std::fprintf(stderr, "zrv-service: stopped on %s\n", strsignal(signal));
    return 0;
}

} // namespace

int runServiceCommand(const QStringList& arguments)
{
    Options options;
    // A parse error prints the parser's message followed by the usage, with exit code 2.
    if (!options.parser.parse(arguments))
        return fail(options.parser.errorText() + QLatin1Char('\n') + Usage, 2);
    if (options.parser.isSet(options.help)) {
        std::fputs(qPrintable(Usage), stdout);
        return 0;
    }
    const QStringList words = options.parser.positionalArguments();
    QString error;
    // value() yields empty text past the end, so this never fails on short lists; ["account"]
    // gives "account ", which matches nothing, while the size checks below enforce the word count.
    const QString command = words.value(0) + QLatin1Char(' ') + words.value(1);
    if (words.isEmpty()) {
        if (!options.onlyAllows(
                {&options.port, &options.scheme, &options.data, &options.profile, &options.fault},
                &error))
            return fail(error, 2);
        return serve(options);
    }
    if (words == QStringList{QStringLiteral("profile")}) {
        if (!options.onlyAllows({&options.profile}, &error))
            return fail(error, 2);
        const std::optional<ServiceProfile> profile = loadProfile(options, &error);
        if (!profile)
            return fail(error, 2);
        std::fputs(profile->toIni().constData(), stdout);
        return 0;
    }
    if (command == QLatin1String("account list") && words.size() == 2) {
        if (!options.onlyAllows({&options.data}, &error))
            return fail(error, 2);
        return listAccounts(options);
    }
    // Exactly four words are required, because addAccount reads the address and password by index.
    if (command == QLatin1String("account add") && words.size() == 4) {
        if (!options.onlyAllows({&options.data, &options.country, &options.paying, &options.base64},
                                &error))
            return fail(error, 2);
        return addAccount(options, words);
    }
    // Anything else, including the right words in the wrong number, is a usage error that names
    // the words given.
    return fail(
        QStringLiteral("unknown command \"%1\"\n").arg(words.join(QLatin1Char(' '))) + Usage, 2);
}

} // namespace zrv::service
