// The customer details: which rows show, in what order, and what "copy" and "copy all" put on
// the clipboard (through the desktop seam).
#include "customer_details_screen.h"
#include "models.h"
#include "stack_fixture.h"
#include "test_support.h"

#include <QTest>

class TestCustomerDetails : public QObject
{
    Q_OBJECT

private slots:
    void rowsAndCopies()
    {
        TestConfig t;
        StackFixture f;
        // The name comes from the fields when the call has none; blank and null values are left out.
        const CurrentCall call = CurrentCall::fromJson(Json::parse(R"({"call_id":7,"phone":"11955550123",
            "callerid":"4130001000","campaign":"Cobranca","fields":{"Cidade":"Curitiba","Nome":"Ana",
            "Vazio":"  ","Nulo":null,"Divida":1520.5}})"));
        auto *details = new CustomerDetailsScreen(call, *t.config);
        f.stack.open(details);

        QStringList shown;
        for (const QVariant &row : details->rowList())
            shown << row.toMap()["label"].toString() + "=" + row.toMap()["value"].toString();
        QCOMPARE(shown, QStringList({"Nome=Ana", "Telefone=11955550123", "Bina (Caller ID)=4130001000",
                                     "Campanha=Cobranca", "Cidade=Curitiba", "Divida=1520.5"}));

        details->copy("Telefone", "11955550123");
        details->copyAll();
        QCOMPARE(
            f.desktop.copied,
            QStringList({"11955550123", "Nome: Ana\nTelefone: 11955550123\nBina (Caller ID): 4130001000\n"
                                        "Campanha: Cobranca\nCidade: Curitiba\nDivida: 1520.5"}));
        QCOMPARE(f.notices.history(), QStringList({"Telefone copiado", "Todos os dados copiados"}));
    }

    void nothingToCopyAll()
    {
        TestConfig t;
        StackFixture f;
        auto *details =
            new CustomerDetailsScreen(CurrentCall::fromJson(Json::parse(R"({"fields":{}})")), *t.config);
        f.stack.open(details);
        details->copyAll();
        QVERIFY(f.desktop.copied.isEmpty());
        QVERIFY(f.notices.history().isEmpty());
    }
};

QTEST_MAIN(TestCustomerDetails)
#include "test_customer_details.moc"
