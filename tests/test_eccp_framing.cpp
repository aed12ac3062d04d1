// The framing that cuts the engine's stream into documents, and the XML helpers.
#include "eccp_framing.h"
#include "eccp_xml.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

namespace {

// The rescan-from-the-front framing, written the plain way. On well-formed streams the real one
// must give the same documents and leave the same text.
QStringList plainDrain(QString &buffer)
{
    // The name stops at a colon, so this version cannot frame a prefixed root: for `<e:response>`
    // it would look for `</e>`. Keep such streams out of the comparison.
    static const QRegularExpression rootName(QStringLiteral("^<([a-zA-Z_][\\w\\-]*)"));
    auto isWs = [](QChar c) { return c == u' ' || c == u'\n' || c == u'\r' || c == u'\t'; };
    QStringList out;
    for (;;) {
        // Only a position moves at first. Text is removed from the buffer when a document is cut
        // out, or when the skipped blanks and declaration are known to be complete.
        qsizetype p = 0;
        while (p < buffer.size() && isWs(buffer[p]))
            ++p;
        if (buffer.mid(p).startsWith(QStringLiteral("<?"))) {
            const qsizetype q = buffer.indexOf(QStringLiteral("?>"), p);
            // A declaration without its `?>` leaves the buffer untouched, leading blanks included,
            // as the next piece may complete it.
            if (q < 0) return out;
            p = q + 2;
            while (p < buffer.size() && isWs(buffer[p]))
                ++p;
        }
        const QRegularExpressionMatch match = p < buffer.size() && buffer[p] == u'<'
                                                  ? rootName.match(QStringView(buffer).mid(p))
                                                  : QRegularExpressionMatch();
        // Searches for the literal end tag of the root from the start of the document. The content
        // between is not looked at, so the first match ends it.
        const qsizetype q =
            match.hasMatch() ? buffer.indexOf(QStringLiteral("</") + match.captured(1) + u'>', p) : -1;
        if (q < 0) {
            // The document is incomplete: what came before it is dropped, and the document itself
            // stays for the next call.
            buffer.remove(0, p);
            return out;
        }
        // The end tag is the name plus three characters, `</` and `>`: 11 for `</response>`.
        const qsizetype end = q + match.captured(1).size() + 3;
        out.append(buffer.mid(p, end - p));
        buffer.remove(0, end);
    }
}

// Feeds `stream` in pieces of `piece` characters (0: whole) and collects every document.
QStringList feed(EccpReceiveBuffer &buffer, const QString &stream, qsizetype piece)
{
    QStringList out;
    const qsizetype step = piece > 0 ? piece : std::max<qsizetype>(1, stream.size());
    // Drains after each piece, as a client does after each read, so the buffer's remembered state
    // is put to use at every cut. mid() shortens the last piece to what is left.
    for (qsizetype at = 0; at < stream.size(); at += step) {
        buffer.append(QStringView(stream).mid(at, step));
        out += drainDocuments(buffer);
    }
    return out;
}

const QString kDecl = QStringLiteral("<?xml version=\"1.0\"?>\n");

} // namespace

// The framing tests check where documents are cut and what stays in the buffer. The parser tests
// then take single documents, since framing passes on text that is not well formed and leaves
// refusing it to parseEccpDocument().
class TestEccpFraming : public QObject
{
    Q_OBJECT
private slots:
    void wellFormedStreams_data();
    void wellFormedStreams();
    void declarationStillArrivingLeavesBufferAsItIs();
    void documentWaitsForExactEndTag();
    void unusableTextIsSkipped_data();
    void unusableTextIsSkipped();
    void anySplitGivesTheSameDocuments();
    void backlogIsKeptWholeAndThenDelivered();

    void parsesElementTree();
    void helpersFollowLocalNamesAndTrim();
    void rejectsWhatIsNotOneWellFormedDocument_data();
    void rejectsWhatIsNotOneWellFormedDocument();
};

void TestEccpFraming::wellFormedStreams_data()
{
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QStringList>("documents");
    QTest::addColumn<QString>("left");

    const QString a = QStringLiteral("<response id=\"1\"><x>1</x></response>");
    const QString b =
        QStringLiteral("<event><agentlinked><agent_number>Agent/1</agent_number></agentlinked></event>");
    QTest::newRow("two in one chunk") << a + b << QStringList{a, b} << QString();
    // The line break after the last document is dropped too, so nothing is left over.
    QTest::newRow("engine habits") << kDecl + a + u'\n' + kDecl + b + u'\n' << QStringList{a, b} << QString();
    QTest::newRow("blanks and CRLF") << QStringLiteral(" \r\n\t") + a + QStringLiteral("\r\n  ") + b
                                     << QStringList{a, b} << QString();
    // The declaration before the unfinished document is already gone from what is left, since it
    // was complete.
    QTest::newRow("incomplete tail kept")
        << kDecl + a + u'\n' + kDecl + QStringLiteral("<response id=\"2\"><x") << QStringList{a}
        << QStringLiteral("<response id=\"2\"><x");
    // The unclosed `<b>` does not matter to the framing. The same text is refused later by
    // parseEccpDocument().
    QTest::newRow("content not inspected")
        << QStringLiteral("<a><b></a>") << QStringList{QStringLiteral("<a><b></a>")} << QString();
    // Entities are not decoded here, so `&lt;/r>` is plain text and the real `</r>` ends the
    // document.
    QTest::newRow("first end tag ends it")
        << QStringLiteral("<r><q>&lt;/r></q></r>") << QStringList{QStringLiteral("<r><q>&lt;/r></q></r>")}
        << QString();
    QTest::newRow("hyphen and digits in name")
        << QStringLiteral("<_x-1 a=\"b\">t</_x-1>") << QStringList{QStringLiteral("<_x-1 a=\"b\">t</_x-1>")}
        << QString();
    QTest::newRow("non-ASCII text") << QStringLiteral("<a>Jo\u00e3o</a>")
                                    << QStringList{QStringLiteral("<a>Jo\u00e3o</a>")} << QString();
}

void TestEccpFraming::wellFormedStreams()
{
    QFETCH(QString, stream);
    QFETCH(QStringList, documents);
    QFETCH(QString, left);
    // 0 feeds the stream whole and 1 cuts it at every character, so each tag and declaration is
    // also seen half arrived.
    for (const qsizetype piece : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(7), qsizetype(100)}) {
        EccpReceiveBuffer buffer;
        QCOMPARE(feed(buffer, stream, piece), documents);
        QCOMPARE(buffer.text().toString(), left);

        QString plain;
        QStringList plainDocuments;
        const qsizetype step = piece > 0 ? piece : stream.size();
        for (qsizetype at = 0; at < stream.size(); at += step) {
            plain += stream.mid(at, step);
            plainDocuments += plainDrain(plain);
        }
        // The plain version is held against the table as well, so an error that both versions
        // share cannot pass unseen.
        QCOMPARE(plainDocuments, documents);
        QCOMPARE(plain, left);
    }
}

void TestEccpFraming::declarationStillArrivingLeavesBufferAsItIs()
{
    EccpReceiveBuffer buffer;
    buffer.append(u"  <?xml version=");
    QVERIFY(drainDocuments(buffer).isEmpty());
    QCOMPARE(buffer.text(), u"  <?xml version=");
    // The `?` alone does not end the declaration. The buffer must go on waiting, blanks included,
    // until the `>` arrives.
    buffer.append(u"\"1.0\"?");
    QVERIFY(drainDocuments(buffer).isEmpty());
    QCOMPARE(buffer.text(), u"  <?xml version=\"1.0\"?");
    buffer.append(u">\n<a>");
    QVERIFY(drainDocuments(buffer).isEmpty());
    QCOMPARE(buffer.text(), u"<a>"); // declaration and blanks dropped, the document kept whole
    buffer.append(u"</a>");
    QCOMPARE(drainDocuments(buffer), QStringList{QStringLiteral("<a></a>")});
    QCOMPARE(buffer.size(), 0);
}

void TestEccpFraming::documentWaitsForExactEndTag()
{
    EccpReceiveBuffer buffer;
    // XML allows a blank before the `>` of an end tag, but the framing does not accept one. This
    // tag stays in the document as content.
    buffer.append(u"<response id=\"1\">x</response >");
    QVERIFY(drainDocuments(buffer).isEmpty());
    buffer.append(u"</resp");
    QVERIFY(drainDocuments(buffer).isEmpty());
    // The end tag arrives in two pieces, so the search must be able to find one that begins in
    // text it has already looked through.
    buffer.append(u"onse>");
    QCOMPARE(drainDocuments(buffer),
             QStringList{QStringLiteral("<response id=\"1\">x</response ></response>")});
}

void TestEccpFraming::unusableTextIsSkipped_data()
{
    QTest::addColumn<QString>("stream");
    QTest::addColumn<QStringList>("documents");

    const QString a = QStringLiteral("<a>1</a>");
    QTest::newRow("text outside") << QStringLiteral("hello ") + a << QStringList{a};
    QTest::newRow("text between") << a + QStringLiteral(" noise > ") + a << QStringList{a, a};
    QTest::newRow("comment") << QStringLiteral("<!-- <a>0</a> -->") + a << QStringList{a};
    // The comment ends at the first `-->`, here the last three characters of `--->`. The dashes
    // before it must not end it early or hide the end.
    QTest::newRow("comment with dashes") << QStringLiteral("<!-- - -- --->") + a << QStringList{a};
    QTest::newRow("doctype") << QStringLiteral("<!DOCTYPE response>") + a << QStringList{a};
    // The subset in brackets has `>` characters of its own, and the first of them must not end the
    // doctype.
    QTest::newRow("doctype subset") << QStringLiteral("<!DOCTYPE r [<!ELEMENT r ANY><!ENTITY e \"x\">]>\n") +
                                           a
                                    << QStringList{a};
    // The element inside the CDATA section is text outside a document and must not be delivered.
    QTest::newRow("cdata") << QStringLiteral("<![CDATA[<a>0</a>]]>") + a << QStringList{a};
    QTest::newRow("stray end tag") << QStringLiteral("</response>\n") + a << QStringList{a};
    // A root written as an empty element has no end tag to wait for and is complete at its `/>`.
    QTest::newRow("empty-element root") << QStringLiteral("<response id=\"3\"/>") + a
                                        << QStringList{QStringLiteral("<response id=\"3\"/>"), a};
    QTest::newRow("empty-element root, blank")
        << QStringLiteral("<b />") + a << QStringList{QStringLiteral("<b />"), a};
    QTest::newRow("prefixed root") << QStringLiteral("<e:response id=\"1\">x</e:response>") + a
                                   << QStringList{QStringLiteral("<e:response id=\"1\">x</e:response>"), a};
    // The first `</a>` ends the document even though it belongs to the inner element. The second
    // is then a stray end tag and is skipped.
    QTest::newRow("root holding its own name")
        << QStringLiteral("<a><a>0</a></a>") + a << QStringList{QStringLiteral("<a><a>0</a>"), a};
    // A `<` followed by a blank or a digit starts no name, so it is skipped like other text.
    QTest::newRow("lone <") << QStringLiteral("< a>1 < 2 <3") + a << QStringList{a};
    QTest::newRow("second declaration") << kDecl + QStringLiteral("<?pi x?> ") + a << QStringList{a};
    // Inside quotes a `>` does not end the start tag and a `/>` does not make the root an empty
    // element.
    QTest::newRow("quoted > and />") << QStringLiteral("<a x='>' y=\"/>\">1</a>")
                                     << QStringList{QStringLiteral("<a x='>' y=\"/>\">1</a>")};
    QTest::newRow("name cut by a quote") << QStringLiteral("<a\"b>x</a\"b>") + a << QStringList{a};
}

void TestEccpFraming::unusableTextIsSkipped()
{
    QFETCH(QString, stream);
    QFETCH(QStringList, documents);
    for (const qsizetype piece : {qsizetype(0), qsizetype(1), qsizetype(3)}) {
        EccpReceiveBuffer buffer;
        QCOMPARE(feed(buffer, stream, piece), documents);
        // Skipped text is dropped and not held back, otherwise noise between documents would pile
        // up in the buffer.
        QCOMPARE(buffer.size(), 0);
    }
}

// The framing remembers where it stopped; cutting the stream anywhere must not change what
// comes out, nor what is left.
void TestEccpFraming::anySplitGivesTheSameDocuments()
{
    // Mostly delimiters and half-opened constructs, so that random sequences often leave a
    // comment, a quote or a tag open at a cut.
    const QStringList tokens{
        QStringLiteral("<a>"),   QStringLiteral("</a>"),      QStringLiteral("<b x=\"1\">"),
        QStringLiteral("</b>"),  QStringLiteral("<c/>"),      QStringLiteral("<?x?>"),
        QStringLiteral("<!--"),  QStringLiteral("-->"),       QStringLiteral(" "),
        QStringLiteral("\n"),    QStringLiteral("t"),         QStringLiteral("<"),
        QStringLiteral(">"),     QStringLiteral("\""),        QStringLiteral("'"),
        QStringLiteral("/"),     QStringLiteral("<![CDATA["), QStringLiteral("]]>"),
        QStringLiteral("<!D"),   QStringLiteral("?"),         QStringLiteral("</"),
        QStringLiteral("<e:a>"), QStringLiteral("</e:a>"),    QStringLiteral("\u00e9"),
    };
    // The fixed seed gives the same streams on each run, so a failure can be repeated. The failing
    // stream is printed as well.
    QRandomGenerator random(20005);
    for (int round = 0; round < 3000; ++round) {
        QString stream;
        const int length = random.bounded(1, 40);
        for (int i = 0; i < length; ++i)
            stream += tokens[random.bounded(tokens.size())];

        // The stream drained in one go is the reference for the split run. The test asks for equal
        // results, not for particular documents.
        EccpReceiveBuffer whole;
        whole.append(stream);
        const QStringList expected = drainDocuments(whole);

        EccpReceiveBuffer split;
        QStringList got;
        for (qsizetype at = 0; at < stream.size();) {
            const qsizetype piece = random.bounded(1, 6);
            split.append(QStringView(stream).mid(at, piece));
            got += drainDocuments(split);
            // May step past the end on the last piece, as mid() shortens the piece and the loop
            // condition ends the run.
            at += piece;
        }
        QVERIFY2(got == expected, qPrintable(stream));
        // Blanks before a declaration still arriving may or may not be dropped yet.
        QVERIFY2(split.text().trimmed() == whole.text().trimmed(), qPrintable(stream));
    }
}

void TestEccpFraming::backlogIsKeptWholeAndThenDelivered()
{
    EccpReceiveBuffer buffer;
    const QString head = QStringLiteral("<response id=\"9\"><blob>");
    buffer.append(head);
    QVERIFY(drainDocuments(buffer).isEmpty());
    const QString filler(300000, u'x');
    // 300 pieces of 1000 characters, with a drain after each: none may deliver or drop anything
    // while the root is still open.
    for (qsizetype at = 0; at < filler.size(); at += 1000) {
        buffer.append(QStringView(filler).mid(at, 1000));
        QVERIFY(drainDocuments(buffer).isEmpty());
    }
    QCOMPARE(buffer.size(), head.size() + filler.size());
    // Completes the long document and begins the next in the same piece. Only the finished one may
    // be cut out, and the search must start afresh on the rest.
    buffer.append(u"</blob></response><a>");
    const QStringList documents = drainDocuments(buffer);
    QCOMPARE(documents.size(), 1);
    QCOMPARE(documents[0], head + filler + QStringLiteral("</blob></response>"));
    QCOMPARE(buffer.text(), u"<a>");
    buffer.append(u"</a>");
    QCOMPARE(drainDocuments(buffer), QStringList{QStringLiteral("<a></a>")});
}

void TestEccpFraming::parsesElementTree()
{
    // The prefix `e` is never declared, and the document must parse all the same.
    const auto root = parseEccpDocument(
        u"<e:response id=\"7\" "
        u"e:x=\"y\">a<b>1<c>2</c>3</b>&#xF1;&amp;<![CDATA[<z>]]><b>second</b></e:response>");
    QVERIFY(root);
    // `name` is the local part and `qualified` keeps the prefix. Attributes are looked up by local
    // name too, so `e:x` is found as `x`.
    QCOMPARE(root->name, QStringLiteral("response"));
    QCOMPARE(root->qualified, QStringLiteral("e:response"));
    QCOMPARE(root->attribute(u"id"), QStringLiteral("7"));
    QCOMPARE(root->attribute(u"x"), QStringLiteral("y"));
    QCOMPARE(root->attribute(u"missing"), QString());
    QCOMPARE(root->children.size(), size_t(2));
    // The text of the whole subtree in document order: a, then 1, 2 and 3 from `b` and `c`, the
    // decoded references, the CDATA content as it stands, and the second `b`.
    QCOMPARE(root->innerText(), QStringLiteral("a123\u00f1&<z>second"));
    QCOMPARE(firstChild(&*root, u"b")->innerText(), QStringLiteral("123"));
}

void TestEccpFraming::helpersFollowLocalNamesAndTrim()
{
    const auto root =
        parseEccpDocument(u"<response id=\"1\"><x:login_response><deep><app_cookie>no</app_cookie></deep>"
                          u"<app_cookie>\n  abc \t</app_cookie><app_cookie>second</app_cookie>"
                          u"</x:login_response><blank> \n </blank><empty/></response>");
    QVERIFY(root);
    // The cookie inside `<deep>` is passed over because it is not a direct child of
    // login_response. Of the two that are, the first counts, trimmed.
    QCOMPARE(text(*root).value_or(QString()), QStringLiteral("abc"));
    // A blank or empty element reads the same as a missing one, so callers have a single case to
    // handle.
    QVERIFY(!childText(&*root, u"blank"));
    QVERIFY(!childText(&*root, u"empty"));
    QVERIFY(!childText(&*root, u"missing"));
    // A null parent gives no result instead of a crash, so the result of one lookup can be passed
    // straight to the next.
    QVERIFY(!childText(nullptr, u"blank"));
    QVERIFY(!firstChild(nullptr, u"x"));
    QVERIFY(!firstChild(&*root, u"app_cookie")); // direct children only

    // A blank cookie counts as none, which is what tells a refused login from an accepted one.
    const auto noCookie = parseEccpDocument(u"<response id=\"1\"><login_response><app_cookie> </app_cookie>"
                                            u"</login_response></response>");
    QVERIFY(noCookie);
    QVERIFY(!text(*noCookie));
}

void TestEccpFraming::rejectsWhatIsNotOneWellFormedDocument_data()
{
    QTest::addColumn<QString>("document");
    QTest::newRow("unclosed") << QStringLiteral("<a><b></a>");
    QTest::newRow("two roots") << QStringLiteral("<a></a><b></b>");
    QTest::newRow("no element") << QStringLiteral("just text");
    QTest::newRow("empty") << QString();
    // XML itself defines only amp, lt, gt, quot and apos. `&nbsp;` is an HTML entity and makes the
    // document invalid.
    QTest::newRow("unknown entity") << QStringLiteral("<a>&nbsp;</a>");
    // Well formed but nested one level beyond the limit, so the depth check alone must refuse it.
    QTest::newRow("too deep") << QStringLiteral("<a>").repeated(kEccpMaxDepth + 1) +
                                     QStringLiteral("</a>").repeated(kEccpMaxDepth + 1);
}

void TestEccpFraming::rejectsWhatIsNotOneWellFormedDocument()
{
    QFETCH(QString, document);
    QVERIFY(!parseEccpDocument(document));
}

QTEST_GUILESS_MAIN(TestEccpFraming)
#include "test_eccp_framing.moc"
