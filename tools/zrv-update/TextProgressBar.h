#pragma once

#include <QObject>
#include <QTextStream>

namespace zrv {

// The progress bar zrv-update hands to the engine, which calls it by name. It draws
// "[#####.....] 5/10" on a stream: redrawn in place on a terminal, else one line
// each time the bar grows, so that a log stays short however many files there are.
class TextProgressBar : public QObject
{
    Q_OBJECT

public:
    TextProgressBar(QTextStream& stream, bool terminal);
    ~TextProgressBar() override;

    Q_INVOKABLE void init(int steps);
    Q_INVOKABLE void NextStep();
    Q_INVOKABLE void Reset();

private:
    static constexpr int Width = 20;

    int filled() const;
    void draw();
    void endLine();

    QTextStream& m_stream;
    bool m_terminal;
    int m_steps = 0;
    int m_done = 0;
    int m_drawn = -1; // filled cells last drawn; -1: nothing drawn for this bar
};

} // namespace zrv
