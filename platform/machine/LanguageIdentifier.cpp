/*
 * Maps POSIX locale names to Windows language identifiers through two fixed tables. It tries
 * language with territory first, then the language alone, then falls back to English. It also
 * reads the host's locale name from the environment.
 */
#include "machine/LanguageIdentifier.h"

#include <QByteArray>

namespace zrv {
namespace {

struct LocaleId
{
    const char* name;
    std::uint16_t id;
};

constexpr std::uint16_t English = 1033;

// Language and territory, where the territory changes the identifier.
constexpr LocaleId territories[] = {
    {"de_DE", 1031},  {"de_CH", 2055},  {"de_AT", 3079},  {"de_LU", 4103},  {"de_LI", 5127},
    {"en_US", 1033},  {"en_GB", 2057},  {"en_AU", 3081},  {"en_CA", 4105},  {"en_NZ", 5129},
    {"en_IE", 6153},  {"en_ZA", 7177},  {"en_JM", 8201},  {"en_BZ", 10249}, {"en_TT", 11273},
    {"en_ZW", 12297}, {"en_PH", 13321}, {"en_IN", 16393}, {"en_MY", 17417}, {"en_SG", 18441},
    {"fr_FR", 1036},  {"fr_BE", 2060},  {"fr_CA", 3084},  {"fr_CH", 4108},  {"fr_LU", 5132},
    {"fr_MC", 6156},  {"it_IT", 1040},  {"it_CH", 2064},  {"nl_NL", 1043},  {"nl_BE", 2067},
    {"sv_SE", 1053},  {"sv_FI", 2077},  {"es_ES", 3082},  {"es_MX", 2058},  {"es_GT", 4106},
    {"es_CR", 5130},  {"es_PA", 6154},  {"es_DO", 7178},  {"es_VE", 8202},  {"es_CO", 9226},
    {"es_PE", 10250}, {"es_AR", 11274}, {"es_EC", 12298}, {"es_CL", 13322}, {"es_UY", 14346},
    {"es_PY", 15370}, {"es_BO", 16394}, {"es_SV", 17418}, {"es_HN", 18442}, {"es_NI", 19466},
    {"es_PR", 20490}, {"es_US", 21514}, {"pt_BR", 1046},  {"pt_PT", 2070},  {"zh_TW", 1028},
    {"zh_CN", 2052},  {"zh_HK", 3076},  {"zh_SG", 4100},  {"zh_MO", 5124},  {"ar_SA", 1025},
    {"ar_IQ", 2049},  {"ar_EG", 3073},  {"ar_MA", 6145},  {"nb_NO", 1044},  {"nn_NO", 2068},
    {"ms_BN", 2110},
};

// A language alone: its main identifier (Spanish with the modern sort).
constexpr LocaleId languages[] = {
    {"de", 1031}, {"en", 1033}, {"fr", 1036}, {"it", 1040}, {"nl", 1043}, {"sv", 1053},
    {"es", 3082}, {"pt", 2070}, {"zh", 2052}, {"ar", 1025}, {"bg", 1026}, {"ca", 1027},
    {"cs", 1029}, {"da", 1030}, {"el", 1032}, {"fi", 1035}, {"he", 1037}, {"hu", 1038},
    {"is", 1039}, {"ja", 1041}, {"ko", 1042}, {"nb", 1044}, {"no", 1044}, {"nn", 2068},
    {"pl", 1045}, {"ro", 1048}, {"ru", 1049}, {"hr", 1050}, {"sr", 3098}, {"sk", 1051},
    {"sq", 1052}, {"th", 1054}, {"tr", 1055}, {"ur", 1056}, {"id", 1057}, {"uk", 1058},
    {"be", 1059}, {"sl", 1060}, {"et", 1061}, {"lv", 1062}, {"lt", 1063}, {"fa", 1065},
    {"vi", 1066}, {"hy", 1067}, {"eu", 1069}, {"mk", 1071}, {"af", 1078}, {"ka", 1079},
    {"fo", 1080}, {"hi", 1081}, {"ms", 1086}, {"kk", 1087}, {"sw", 1089}, {"ta", 1097},
    {"gl", 1110}, {"cy", 1106}, {"ga", 2108},
};

// A linear search with exact, case-sensitive comparison. It returns 0 for not found, which works
// because no row holds 0, and it lets callers test the result in an if.
template <std::size_t N> std::uint16_t lookUp(const LocaleId (&table)[N], const QString& name)
{
    for (const LocaleId& row : table) {
        if (name == QLatin1String(row.name))
            return row.id;
    }
    return 0;
}

} // namespace

std::uint16_t languageIdForLocale(const QString& localeName)
{
    // language[_TERRITORY][.codeset][@modifier]
    QString name = localeName.section(QLatin1Char('@'), 0, 0).section(QLatin1Char('.'), 0, 0);
    const QString language = name.section(QLatin1Char('_'), 0, 0).toLower();
    // Case is made to match the tables, so "DE_ch" becomes "de" and "CH" and finds 2055.
    const QString territory = name.section(QLatin1Char('_'), 1, 1).toUpper();
    // With no territory the key is "de_", which no row holds; "C" and "POSIX" likewise match no
    // row in either table and end at English.
    if (std::uint16_t id = lookUp(territories, language + QLatin1Char('_') + territory))
        return id;
    // "ja_JP" has no territory row, so it falls back to "ja" and gives 1041.
    if (std::uint16_t id = lookUp(languages, language))
        return id;
    return English;
}

QString hostLocaleName()
{
    // LC_ALL overrides LC_MESSAGES, which overrides LANG, as in POSIX locale selection; a variable
    // set to an empty value is skipped as if unset.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(variable);
        if (!value.isEmpty())
            return QString::fromLocal8Bit(value);
    }
    // An empty name, passed to languageIdForLocale, gives English.
    return {};
}

} // namespace zrv
