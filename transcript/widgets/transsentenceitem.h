#pragma once

#include <QWidget>

// One row of the transcript list. For now an empty row; its columns come with the live transcript.
class TransSentenceItem : public QWidget
{
    Q_OBJECT
public:
    explicit TransSentenceItem(QWidget *parent = nullptr);
};
