#include "dynamictextedit3.h"
#include "textedittestkit.h"

#include <QtTest>

class TstDynamicTextEdit3 : public QObject
{
    Q_OBJECT

private slots:
    void constructs()
    {
        DynamicTextEdit3 edit;
        QCOMPARE(edit.objectName(), QString("DynamicTextEdit3"));
        QCOMPARE(edit.langId(), -1);
        QVERIFY(!edit.updateTimer()->isActive());
    }
};

QTEST_MAIN(TstDynamicTextEdit3)
#include "tst_dynamictextedit3.moc"
