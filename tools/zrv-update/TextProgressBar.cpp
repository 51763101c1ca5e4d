#include "TextProgressBar.h"

#include <algorithm>

namespace zrv {

TextProgressBar::TextProgressBar(QTextStream& stream, bool terminal)
    : m_stream(stream), m_terminal(terminal)
{
}

TextProgressBar::~TextProgressBar()
{
    endLine();
}

void TextProgressBar::init(int steps)
{
    endLine();
    m_steps = std::max(steps, 0);
    m_done = 0;
    draw();
}

void TextProgressBar::NextStep()
{
    // The engine may step a bar it never started; show the steps against nothing then.
    ++m_done;
    draw();
}

void TextProgressBar::Reset()
{
    endLine();
    m_steps = 0;
    m_done = 0;
}

int TextProgressBar::filled() const
{
    if (m_steps == 0)
        return 0;
    return static_cast<int>(static_cast<qint64>(std::min(m_done, m_steps)) * Width / m_steps);
}

void TextProgressBar::draw()
{
    const int cells = filled();
    if (!m_terminal && cells == m_drawn)
        return;
    if (m_terminal)
        m_stream << '\r';
    m_stream << '[' << QString(cells, QLatin1Char('#')) << QString(Width - cells, QLatin1Char('.'))
             << "] " << m_done << '/' << m_steps;
    if (!m_terminal)
        m_stream << '\n';
    m_stream.flush();
    m_drawn = cells;
}

void TextProgressBar::endLine()
{
    if (m_terminal && m_drawn >= 0) {
        m_stream << '\n';
        m_stream.flush();
    }
    m_drawn = -1;
}

} // namespace zrv
