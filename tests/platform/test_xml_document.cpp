#include "com/ComError.h"
#include "xml/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <filesystem>
#include <gtest/gtest.h>

using namespace zrv;

namespace {

std::filesystem::path writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path.toStdString();
}

QByteArray readFile(const std::filesystem::path& path)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList names(const XmlNodeList& nodes)
{
    QStringList result;
    for (const XmlNode& node : nodes)
        result << node.nodeName();
    return result;
}

const QString kCafe = QStringLiteral("Caf\u00e9 \u00e0 la carte");

} // namespace

TEST(XmlDocument, FilesInUtf8AndLatin1LoadAlike)
{
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"utf8.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><d><w>Caf\xc3\xa9 \xc3\xa0 la carte</w></d>"},
        {"latin1.xml",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><d><w>Caf\xe9 \xe0 la carte</w></d>"},
        {"nodecl.xml", "<d><w>Caf\xc3\xa9 \xc3\xa0 la carte</w></d>"},
        {"bom.xml", "\xef\xbb\xbf<d><w>Caf\xc3\xa9 \xc3\xa0 la carte</w></d>"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        XmlDocument doc;
        ASSERT_TRUE(doc.load(writeFile(dir, c.name, c.bytes)))
            << c.name << doc.parseError().reason.toStdString();
        EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//w")).text(), kCafe) << c.name;
        EXPECT_EQ(doc.parseError().errorCode, 0);
    }
}

TEST(XmlDocument, LoadXmlTakesDecodedTextWhateverTheDeclarationSays)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><w>") +
                            kCafe + QStringLiteral("</w>")));
    EXPECT_EQ(doc.documentElement().text(), kCafe);
}

TEST(XmlDocument, ParseErrorsLeaveAnEmptyDocumentWithAReason)
{
    const struct
    {
        QString text;
        int line;
    } cases[] = {
        {QStringLiteral("<a>\n<b>\n</a>"), 3},
        {QString(), 1},
        {QStringLiteral("not xml"), 1},
        {QStringLiteral("<a/><b/>"), 1},
    };
    for (const auto& c : cases) {
        XmlDocument doc;
        ASSERT_TRUE(doc.loadXML(QStringLiteral("<old/>")));
        EXPECT_FALSE(doc.loadXML(c.text)) << c.text.toStdString();
        EXPECT_NE(doc.parseError().errorCode, 0);
        EXPECT_FALSE(doc.parseError().reason.isEmpty());
        EXPECT_EQ(doc.parseError().line, c.line) << c.text.toStdString();
        EXPECT_TRUE(doc.documentElement().isNull());
        EXPECT_TRUE(doc.selectNodes(QStringLiteral("//*")).isEmpty());
    }
}

TEST(XmlDocument, MissingFileFailsWithItsName)
{
    XmlDocument doc;
    EXPECT_FALSE(doc.load("/nonexistent/outlookIntegration.xml"));
    EXPECT_TRUE(doc.parseError().reason.contains(QLatin1String("outlookIntegration.xml")));
    EXPECT_TRUE(doc.documentElement().isNull());
}

TEST(XmlDocument, SelectionsComeInDocumentOrder)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral(
        "<Dictionnary><outlookIntegration><b/><a>1</a></outlookIntegration>"
        "<x><outlookIntegration><a>2</a><c/></outlookIntegration></x></Dictionnary>")));
    EXPECT_EQ(names(doc.selectNodes(QStringLiteral("//outlookIntegration/*"))),
              QStringList({"b", "a", "a", "c"}));
    // A union is still answered in document order.
    EXPECT_EQ(names(doc.selectNodes(QStringLiteral("//c | //b"))), QStringList({"b", "c"}));
    EXPECT_EQ(doc.selectSingleNode(QStringLiteral("//outlookIntegration/a")).text(), "1");
    EXPECT_TRUE(doc.selectSingleNode(QStringLiteral("//missing")).isNull());

    const XmlNode second = doc.selectSingleNode(QStringLiteral("/Dictionnary/x"));
    EXPECT_EQ(second.selectSingleNode(QStringLiteral("outlookIntegration/a")).text(), "2");
    EXPECT_EQ(second.selectSingleNode(QStringLiteral("..")).nodeName(), "Dictionnary");
}

TEST(XmlDocument, BadExpressionsThrow)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<a/>")));
    for (const char* xpath : {"//[", "count(//a)", "//a/@"})
        EXPECT_THROW(doc.selectNodes(QString::fromLatin1(xpath)), ComError) << xpath;
}

TEST(XmlDocument, SelectionOnAnEmptyDocumentFindsNothing)
{
    XmlDocument doc;
    EXPECT_TRUE(doc.selectNodes(QStringLiteral("//setup/english/FREE")).isEmpty());
    EXPECT_TRUE(doc.selectSingleNode(QStringLiteral("//a")).isNull());
}

TEST(XmlDocument, LocalNamesDropThePrefix)
{
    XmlDocument doc;
    ASSERT_TRUE(
        doc.loadXML(QStringLiteral("<d:root xmlns:d=\"urn:dict\" xmlns=\"urn:default\"><d:appname "
                                   "d:lang=\"en\"/><plain/></d:root>")));
    const XmlNode entry = doc.documentElement().childElements().value(0);
    EXPECT_EQ(entry.nodeName(), "d:appname");
    EXPECT_EQ(entry.localName(), "appname");
    EXPECT_EQ(entry.namespaceURI(), "urn:dict");
    EXPECT_EQ(entry.attribute(QStringLiteral("d:lang")), "en");
    const XmlNode plain = doc.documentElement().childElements().value(1);
    EXPECT_EQ(plain.localName(), "plain");
    EXPECT_EQ(plain.namespaceURI(), "urn:default");
}

TEST(XmlDocument, WholeTextKeepsWhiteSpaceOfAllDescendants)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral(
        "<a>  one <b>two\r\n <c>three</c></b>\t<![CDATA[<four>]]> &amp;lt;br&amp;gt; </a>")));
    EXPECT_EQ(doc.documentElement().text(),
              QStringLiteral("  one two\n three\t<four> &lt;br&gt; "));
    EXPECT_EQ(doc.documentElement().childNodes().size(), 5);
}

TEST(XmlDocument, WhiteSpaceBetweenElementsCanBeDropped)
{
    const QString text = QStringLiteral("<a>\n  <b>x</b>\n</a>");
    XmlDocument kept;
    ASSERT_TRUE(kept.loadXML(text));
    EXPECT_EQ(kept.documentElement().childNodes().size(), 3);
    XmlDocument dropped;
    dropped.setPreserveWhiteSpace(false);
    ASSERT_TRUE(dropped.loadXML(text));
    EXPECT_EQ(dropped.documentElement().childNodes().size(), 1);
}

TEST(XmlDocument, UnsafeSettingsAreRefused)
{
    XmlDocument doc;
    doc.setAsync(false);
    doc.setValidateOnParse(false);
    doc.setResolveExternals(false);
    EXPECT_THROW(doc.setAsync(true), ComError);
    EXPECT_THROW(doc.setValidateOnParse(true), ComError);
    EXPECT_THROW(doc.setResolveExternals(true), ComError);
}

TEST(XmlDocument, SerializesNodesAsMarkup)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral(
        "<setup><english><FREE number=\"12\" description=\"a &lt; b &amp; &quot;c&quot;\">"
        "\n  <zorvaDlls><f.dll version=\"1\"/></zorvaDlls>caf\u00e9</FREE></english></setup>")));
    const XmlNode release = doc.selectSingleNode(QStringLiteral("//setup/english/FREE"));
    const QString markup = release.xml();
    EXPECT_EQ(markup,
              QStringLiteral("<FREE number=\"12\" description=\"a &lt; b &amp; &quot;c&quot;\">"
                             "\n  <zorvaDlls><f.dll version=\"1\"/></zorvaDlls>caf\u00e9</FREE>"));
    EXPECT_EQ(release.selectSingleNode(QStringLiteral("@number")).xml(), "number=\"12\"");

    XmlDocument copy;
    ASSERT_TRUE(copy.loadXML(QStringLiteral("<setup><english>") + markup +
                             QStringLiteral("</english></setup>")));
    EXPECT_EQ(copy.documentElement().xml(), doc.documentElement().xml());
}

TEST(XmlDocument, SavesAtomicallyInItsEncoding)
{
    QTemporaryDir dir;
    const auto source =
        writeFile(dir, "latin1.xml",
                  "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<w a=\"\xe9\">\xe9</w>\n");
    XmlDocument doc;
    ASSERT_TRUE(doc.load(source));
    const std::filesystem::path target = dir.filePath(QStringLiteral("out.xml")).toStdString();
    writeFile(dir, "out.xml", "old");
    doc.save(target);
    const QByteArray saved = readFile(target);
    EXPECT_TRUE(saved.contains("encoding=\"ISO-8859-1\"")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("<w a=\"\xe9\">\xe9</w>")) << saved.toStdString();
    XmlDocument reloaded;
    ASSERT_TRUE(reloaded.load(target));
    EXPECT_EQ(reloaded.documentElement().text(), QStringLiteral("\u00e9"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
              2); // no temporary left
}

TEST(XmlDocument, AFailedSaveThrowsAndKeepsWhatWasThere)
{
    QTemporaryDir dir;
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<a/>")));
    EXPECT_THROW(doc.save(dir.filePath(QStringLiteral("missing/out.xml")).toStdString()), ComError);
    QDir(dir.path()).mkdir(QStringLiteral("taken"));
    EXPECT_THROW(doc.save(dir.filePath(QStringLiteral("taken")).toStdString()), ComError);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("taken"))).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

TEST(XmlDocument, ExternalEntitiesGiveNothing)
{
    QTemporaryDir dir;
    const auto secret = writeFile(dir, "secret.txt", "TOPSECRET");
    const QString url = QUrl::fromLocalFile(QString::fromStdString(secret.string())).toString();
    const QString cases[] = {
        QStringLiteral("<!DOCTYPE r [<!ENTITY x SYSTEM \"%1\">]><r>a&x;b</r>").arg(url),
        QStringLiteral("<!DOCTYPE r [<!ENTITY % p SYSTEM \"%1\"> %p;]><r>ab</r>").arg(url),
        QStringLiteral("<!DOCTYPE r SYSTEM \"%1\"><r>ab</r>").arg(url),
        QStringLiteral("<!DOCTYPE r [<!ENTITY x SYSTEM \"http://127.0.0.1:1/x\">]><r>a&x;b</r>"),
    };
    for (const QString& text : cases) {
        XmlDocument doc;
        if (doc.loadXML(text)) {
            EXPECT_EQ(doc.documentElement().text(), "ab") << text.toStdString();
            EXPECT_FALSE(doc.xml().contains(QLatin1String("TOPSECRET")));
        }
    }
}

TEST(XmlDocument, InternalEntitiesExpandWithinLimits)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<!DOCTYPE r [<!ENTITY x \"hello\">]><r>a&x;b</r>")));
    EXPECT_EQ(doc.documentElement().text(), "ahellob");

    QString laughs = QStringLiteral("<!DOCTYPE l [<!ENTITY l0 \"lol\">");
    for (int i = 1; i <= 9; ++i)
        laughs += QStringLiteral("<!ENTITY l%1 \"%2\">")
                      .arg(i)
                      .arg(QStringLiteral("&l%1;").arg(i - 1).repeated(10));
    EXPECT_FALSE(doc.loadXML(laughs + QStringLiteral("]><l>&l9;</l>")));

    // Few references to one large entity: cheap to parse, gigabytes to read.
    const QString wide = QStringLiteral("<!DOCTYPE r [<!ENTITY a \"%1\">]><r>%2</r>")
                             .arg(QString(100000, u'x'), QStringLiteral("&a;").repeated(20000));
    EXPECT_FALSE(doc.loadXML(wide));
    EXPECT_FALSE(doc.parseError().reason.isEmpty());
}

TEST(XmlDocument, CopiesAReleaseElementWholeIntoAnotherDocument)
{
    XmlDocument remote;
    ASSERT_TRUE(
        remote.loadXML(QStringLiteral("<setup><english><FREE number=\"13\"><zorvaDlls><a.dll "
                                      "version=\"2\"/><b.dll version=\"1\"/>"
                                      "</zorvaDlls></FREE></english></setup>")));
    XmlDocument local;
    ASSERT_TRUE(local.loadXML(QStringLiteral(
        "<setup><english><FREE number=\"12\"><zorvaDlls>"
        "<a.dll version=\"1\" description=\"old\"/></zorvaDlls></FREE></english></setup>")));

    XmlNode section =
        local.selectSingleNode(QStringLiteral("//setup/english/FREE/zorvaDlls/*")).parentNode();
    const XmlNode added =
        section.appendChild(remote.selectSingleNode(QStringLiteral("//zorvaDlls/b.dll")));
    EXPECT_EQ(added.attribute(QStringLiteral("version")), "1");
    local.selectSingleNode(QStringLiteral("//setup/english/FREE/zorvaDlls/a.dll"))
        .setAttribute(QStringLiteral("version"), QStringLiteral("2 & <3>"));
    local.selectSingleNode(QStringLiteral("//setup/english/FREE"))
        .setAttribute(QStringLiteral("number"), "13");

    // The remote copy is untouched.
    EXPECT_EQ(remote.selectNodes(QStringLiteral("//zorvaDlls/*")).size(), 2);
    EXPECT_EQ(local.documentElement().xml(),
              QStringLiteral(
                  "<setup><english><FREE number=\"13\"><zorvaDlls>"
                  "<a.dll version=\"2 &amp; &lt;3&gt;\" description=\"old\"/><b.dll version=\"1\"/>"
                  "</zorvaDlls></FREE></english></setup>"));
}

TEST(XmlDocument, BuildsMissingElements)
{
    XmlDocument doc;
    XmlNode setup = doc.documentNode().appendChild(doc.createElement(QStringLiteral("setup")));
    XmlNode english = setup.appendChild(doc.createElement(QStringLiteral("english")));
    english.appendChild(doc.createElement(QStringLiteral("FREE")))
        .setAttribute(QStringLiteral("number"), "1");
    XmlNode stray = english.appendChild(doc.createElement(QStringLiteral("stray")));
    stray.setText(QStringLiteral("a < b"));
    EXPECT_EQ(doc.documentElement().xml(),
              "<setup><english><FREE number=\"1\"/><stray>a &lt; b</stray></english></setup>");
    english.removeChild(stray);
    setup.selectSingleNode(QStringLiteral("english/FREE"))
        .removeAttribute(QStringLiteral("number"));
    EXPECT_EQ(doc.documentElement().xml(), "<setup><english><FREE/></english></setup>");
    // The removed node lives on as long as a handle holds it.
    EXPECT_EQ(stray.text(), "a < b");

    EXPECT_THROW(doc.documentNode().appendChild(doc.createElement(QStringLiteral("second"))),
                 ComError);
    EXPECT_THROW(english.appendChild(setup), ComError);
    EXPECT_THROW(setup.removeChild(stray), ComError);
    EXPECT_THROW(doc.createElement(QStringLiteral("not a name")), ComError);
}

TEST(XmlDocument, NodesKeepTheirDocumentAlive)
{
    XmlNode entry;
    {
        XmlDocument doc;
        ASSERT_TRUE(doc.loadXML(QStringLiteral("<d><appname>Zorva</appname></d>")));
        entry = doc.selectSingleNode(QStringLiteral("//appname"));
        ASSERT_TRUE(doc.loadXML(QStringLiteral("<other/>")));
        EXPECT_EQ(entry.text(), "Zorva");
    }
    EXPECT_EQ(entry.text(), "Zorva");
    EXPECT_EQ(entry.parentNode().nodeName(), "d");
}

TEST(XmlDocument, NodeKindsAndAttributes)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.loadXML(QStringLiteral("<?pi data?><r b=\"2\" a=\"1\"><!--c-->t</r>")));
    EXPECT_EQ(doc.documentNode().nodeType(), XmlNodeType::Document);
    EXPECT_EQ(doc.documentNode().nodeName(), "#document");
    const XmlNodeList children = doc.documentElement().childNodes();
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(children[0].nodeType(), XmlNodeType::Comment);
    EXPECT_EQ(children[1].nodeName(), "#text");
    EXPECT_EQ(doc.documentNode().childNodes().value(0).nodeType(),
              XmlNodeType::ProcessingInstruction);
    const QList<std::pair<QString, QString>> expected = {{"b", "2"}, {"a", "1"}};
    EXPECT_EQ(doc.documentElement().attributes(), expected);
    EXPECT_TRUE(doc.documentElement().hasAttribute(QStringLiteral("a")));
    EXPECT_FALSE(doc.documentElement().hasAttribute(QStringLiteral("A")));
    EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("missing")), QString());
}
