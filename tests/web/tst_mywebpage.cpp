// The main page's file chooser: Qt's own dialog, put into Chinese for the Chinese interface and left as Qt
// has it for the English one.
#include "mywebpage.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
QStringList buttonTexts(QFileDialog *d)
{
    QStringList out;
    for (QPushButton *b : d->findChildren<QPushButton *>())
        out << b->text();
    return out;
}
QStringList labelTexts(QFileDialog *d)
{
    QStringList out;
    for (QLabel *l : d->findChildren<QLabel *>())
        out << l->text();
    return out;
}
} // namespace

class TestMyWebPage : public QObject
{
    Q_OBJECT

private slots:
    void chineseInterface()
    {
        std::unique_ptr<QFileDialog> d(MyWebPage::createFileDialog(nullptr, QWebEnginePage::FileSelectOpen, 1));
        QCOMPARE(d->windowTitle(), QString("打开"));
        QCOMPARE(d->nameFilters(), QStringList{"所有文件 (*)"});
        QVERIFY(d->testOption(QFileDialog::DontUseNativeDialog));
        const QStringList buttons = buttonTexts(d.get());
        QVERIFY2(buttons.contains("打开") && buttons.contains("取消"), qPrintable(buttons.join("|")));
        for (const QString &t : buttons)
            QVERIFY2(!t.contains("Open", Qt::CaseInsensitive) && !t.contains("Cancel", Qt::CaseInsensitive),
                     qPrintable(t));
        const QStringList labels = labelTexts(d.get());
        for (const char *t : {"文件名(&N):", "文件类型(&T):", "查找范围:"})
            QVERIFY2(labels.contains(QString::fromUtf8(t)), qPrintable(labels.join("|")));
    }

    void englishInterfaceKeepsQtTexts()
    {
        std::unique_ptr<QFileDialog> d(MyWebPage::createFileDialog(nullptr, QWebEnginePage::FileSelectOpen, 2));
        QVERIFY(d->windowTitle() != QString("打开"));
        const QStringList buttons = buttonTexts(d.get());
        QVERIFY2(buttons.filter("Open", Qt::CaseInsensitive).size() == 1, qPrintable(buttons.join("|")));
        QVERIFY2(buttons.filter("Cancel", Qt::CaseInsensitive).size() == 1, qPrintable(buttons.join("|")));
        QVERIFY(!labelTexts(d.get()).contains(QString::fromUtf8("查找范围:")));
    }

    void selectionMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("fileMode");
        QTest::newRow("one file") << int(QWebEnginePage::FileSelectOpen) << int(QFileDialog::ExistingFile);
        QTest::newRow("several files") << int(QWebEnginePage::FileSelectOpenMultiple)
                                       << int(QFileDialog::ExistingFiles);
    }
    void selectionMode()
    {
        QFETCH(int, mode);
        QFETCH(int, fileMode);
        std::unique_ptr<QFileDialog> d(
            MyWebPage::createFileDialog(nullptr, static_cast<QWebEnginePage::FileSelectionMode>(mode), 1));
        QCOMPARE(int(d->fileMode()), fileMode);
    }
};

QTEST_MAIN(TestMyWebPage)
#include "tst_mywebpage.moc"
