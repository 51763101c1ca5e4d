/*
 * Gives COM automation a scripting shell object. The server's one class creates a WshShell, whose
 * CreateShortcut checks the .lnk ending and returns a new WshShortcut for that path. The shortcut
 * keeps its settings in memory, and its properties read and write fields of ShortcutSettings. Only
 * Save passes those settings, with the link path, to saveShortcut. A property's get and put share
 * one DISPID and are told apart by PropertyGet and PropertyPut.
 */
#include "shell/ScriptingShell.h"

#include "com/DispatchImpl.h"
#include "shell/ShortcutFile.h"

namespace zrv {
namespace {

constexpr Guid LIBID_ScriptingShell = Guid::literal("{F935DC20-1CF0-11D0-ADB9-00C04FD58A0B}");

class WshShortcut;
using ShortcutMember = DispatchMember<WshShortcut>;
using TextField = QString ShortcutSettings::*;

class WshShortcut final : public DispatchImpl<WshShortcut>
{
public:
    explicit WshShortcut(QString linkPath) : m_linkPath(std::move(linkPath)) {}

    static const DispatchTable& dispatchTable();

private:
    // Builds the getter of one text property. The member pointer picks which ShortcutSettings
    // field it returns, so each text property needs only its name and DISPID.
    static ShortcutMember readText(const char* name, DISPID id, TextField field)
    {
        return {QLatin1String(name), id, PropertyGet, 0,
                [field](WshShortcut& self, DispatchArguments&) {
                    return QVariant(self.m_settings.*field);
                }};
    }
    // The matching setter takes one argument as text and stores it in the same field. Nothing
    // reaches the file until Save is called.
    static ShortcutMember writeText(const char* name, DISPID id, TextField field)
    {
        return {QLatin1String(name), id, PropertyPut, 1,
                [field](WshShortcut& self, DispatchArguments& args) {
                    self.m_settings.*field = args.string(0);
                    return QVariant();
                }};
    }

    QString m_linkPath;
    // Starts default-constructed; the constructor never reads the link file, so every property
    // starts at its default whatever the file holds.
    ShortcutSettings m_settings;
};

const DispatchTable& WshShortcut::dispatchTable()
{
    static const DispatchTableOf<WshShortcut> table{
        readText("TargetPath", 1, &ShortcutSettings::targetPath),
        writeText("TargetPath", 1, &ShortcutSettings::targetPath),
        readText("Arguments", 2, &ShortcutSettings::arguments),
        writeText("Arguments", 2, &ShortcutSettings::arguments),
        readText("WorkingDirectory", 3, &ShortcutSettings::workingDirectory),
        writeText("WorkingDirectory", 3, &ShortcutSettings::workingDirectory),
        readText("IconLocation", 4, &ShortcutSettings::iconLocation),
        writeText("IconLocation", 4, &ShortcutSettings::iconLocation),
        readText("Description", 5, &ShortcutSettings::description),
        writeText("Description", 5, &ShortcutSettings::description),
        {QStringLiteral("WindowStyle"), 6, PropertyGet, 0,
         [](WshShortcut& self, DispatchArguments&) {
             return QVariant(self.m_settings.windowStyle);
         }},
        {QStringLiteral("WindowStyle"), 6, PropertyPut, 1,
         [](WshShortcut& self, DispatchArguments& args) {
             self.m_settings.windowStyle = args.value<int>(0);
             return QVariant();
         }},
        {QStringLiteral("Save"), 7, Method, 0,
         [](WshShortcut& self, DispatchArguments&) {
             saveShortcut(self.m_linkPath, self.m_settings);
             return QVariant();
         }},
    };
    return table;
}

class WshShell final : public DispatchImpl<WshShell>
{
public:
    static const DispatchTable& dispatchTable()
    {
        static const DispatchTableOf<WshShell> table{
            {QStringLiteral("CreateShortcut"), 1, Method | PropertyGet, 1,
             [](WshShell&, DispatchArguments& args) {
                 const QString linkPath = args.string(0);
                 // The test ignores letter case, so "Desk.LNK" is accepted, while "desk.url"
                 // throws E_INVALIDARG before any shortcut object is made.
                 if (!linkPath.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive))
                     throw ComError(E_INVALIDARG, QString::fromLatin1(ProgId_WshShell),
                                    QStringLiteral("The shortcut pathname must end with .lnk."));
                 return fromDispatch(ComPtr<IDispatch>(WshShortcut::create(linkPath)));
             }},
        };
        return table;
    }
};

} // namespace

const ComServer& scriptingShellServer()
{
    // Built once and shared by every caller. Each creation of CLSID_WshShell through the factory
    // makes a fresh WshShell.
    static const ComServer server{
        QStringLiteral("IWshRuntimeLibrary"),
        LIBID_ScriptingShell,
        QStringLiteral("1.0"),
        {{CLSID_WshShell, QString::fromLatin1(ProgId_WshShell),
          [] { return ComPtr<IUnknown>(WshShell::create()); }}},
        {},
    };
    return server;
}

} // namespace zrv
