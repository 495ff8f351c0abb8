// Opening sealed replies: the good path and every way a reply can be unusable.
#include <QJsonDocument>
#include <QTest>

#include "core/sealed_box.h"

namespace {

// The key is 32 bytes and the nonce 12. The wrong-key and short-key cases in the tests below rely
// on these lengths.
const QByteArray kKey =
    QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
const QByteArray kNonce = QByteArray::fromHex("0a0b0c0d0e0f101112131415");

// Wraps a nonce and sealed bytes as base64 strings under the "iv" and "ct" members that open
// reads.
QJsonObject envelope(const QByteArray& nonce, const QByteArray& sealed) {
  return {{"iv", QString::fromLatin1(nonce.toBase64())},
          {"ct", QString::fromLatin1(sealed.toBase64())}};
}

// Seals with the fixed key and nonce, so the cases built from it differ only in their plaintext.
QJsonObject sealedText(const QByteArray& plain) {
  return envelope(kNonce, SealedBox::seal(kKey, kNonce, plain));
}

// XORs the lowest bit of one byte. The argument is taken by value, so the caller's copy is left
// untouched.
QByteArray flipped(QByteArray b, qsizetype at) {
  b[at] = char(b[at] ^ 0x01);
  return b;
}

}  // namespace

class TestSealedBox : public QObject {
  Q_OBJECT

 private slots:
  void opensAJsonObject() {
    const SealedBox box(kKey);
    const QJsonObject opened =
        box.open(sealedText(R"({"questions": [], "session": "p1", "name": "Æsop ✓"})"));
    QCOMPARE(opened.value("session").toString(), QString("p1"));
    QCOMPARE(opened.value("name").toString(), QString::fromUtf8("Æsop ✓"));
  }

  void knownVector() {
    // AES-256-GCM of {"ok":true} under the fixed key and nonce, computed with another
    // implementation (Python's cryptography package): ciphertext then tag, no associated data.
    const QByteArray sealed =
        QByteArray::fromHex("149f55a349e7a307c361a511398162c2b169d6108913a9fe0c2292");
    QCOMPARE(SealedBox(kKey).open(envelope(kNonce, sealed)).value("ok").toBool(), true);
    // Sealing must reproduce the vector byte for byte, which proves that seal and open agree on
    // layout with a second implementation.
    QCOMPARE(SealedBox::seal(kKey, kNonce, R"({"ok":true})"), sealed);
  }

  void failures_data() {
    QTest::addColumn<QJsonObject>("reply");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("reason");
    const QByteArray good = SealedBox::seal(kKey, kNonce, R"({"a":1})");
    // Fifteen bytes cannot even hold the 16-byte tag, so open must reject the reply before
    // attempting decryption.
    QTest::addRow("ct 15 bytes") << envelope(kNonce, QByteArray(15, 'x')) << kKey
                                 << "sealed reply too short";
    // An empty plaintext authenticates correctly but still fails the JSON object check.
    QTest::addRow("empty plaintext is no object")
        << envelope(kNonce, SealedBox::seal(kKey, kNonce, "")) << kKey
        << "sealed reply is not a JSON object";
    // Flipping the last byte alters the tag and flipping the first alters the ciphertext. Both
    // must fail authentication, not produce garbage output.
    QTest::addRow("tag bit flipped") << envelope(kNonce, flipped(good, good.size() - 1)) << kKey
                                     << "sealed reply failed authentication";
    QTest::addRow("ciphertext bit flipped")
        << envelope(kNonce, flipped(good, 0)) << kKey << "sealed reply failed authentication";
    QTest::addRow("nonce changed")
        << envelope(flipped(kNonce, 3), good) << kKey << "sealed reply failed authentication";
    QTest::addRow("wrong key") << envelope(kNonce, good) << QByteArray(32, '\x07')
                               << "sealed reply failed authentication";
    // The bytes C3 28 are invalid UTF-8, so open must fail at decoding, before any JSON parsing.
    QTest::addRow("bad utf-8") << sealedText("{\"a\": \"\xC3\x28\"}") << kKey
                               << "sealed reply is not UTF-8";
    QTest::addRow("array") << sealedText("[1, 2]") << kKey << "sealed reply is not a JSON object";
    QTest::addRow("not json") << sealedText("hello") << kKey << "sealed reply is not a JSON object";
    // Each envelope member is checked for type, then for base64, before any decryption.
    QTest::addRow("iv missing") << QJsonObject{{"ct", QString::fromLatin1(good.toBase64())}} << kKey
                                << "sealed reply: \"iv\" is not a text";
    QTest::addRow("ct number") << QJsonObject{{"iv", QString::fromLatin1(kNonce.toBase64())},
                                              {"ct", 5}}
                               << kKey << "sealed reply: \"ct\" is not a text";
    QTest::addRow("ct not base64")
        << QJsonObject{{"iv", QString::fromLatin1(kNonce.toBase64())}, {"ct", "@@@@"}} << kKey
        << "sealed reply: \"ct\" is not base64";
  }
  void failures() {
    QFETCH(QJsonObject, reply);
    QFETCH(QByteArray, key);
    QFETCH(QString, reason);
    const SealedBox box(key);
    // A try block is used here instead of QVERIFY_THROWS_EXCEPTION so the exact message of the
    // error can be compared.
    try {
      box.open(reply);
      QFAIL("the reply opened");
    } catch (const SealedBoxError& e) {
      QCOMPARE(QString::fromUtf8(e.what()), reason);
    }
  }

  void keyMustBe32Bytes() {
    // The constructor must throw for any key that is not 32 bytes, including an empty one.
    QVERIFY_THROWS_EXCEPTION(SealedBoxError, SealedBox{QByteArray(16, 'k')});
    QVERIFY_THROWS_EXCEPTION(SealedBoxError, SealedBox{QByteArray()});
  }

  void otherMembersAreIgnored() {
    QJsonObject reply = sealedText(R"({"ok": true})");
    // Envelope members other than "iv" and "ct" must not affect opening.
    reply.insert("v", 2);
    QCOMPARE(SealedBox(kKey).open(reply).value("ok").toBool(), true);
  }
};

QTEST_GUILESS_MAIN(TestSealedBox)
#include "tst_sealed_box.moc"
