// Texts as assistive tools should speak them: without the pictographs that decorate a button.
#pragma once

#include <QString>

namespace pictographs {

// `text` without its pictographs (emoji, dingbats, chess and other symbols, arrows), with the marks
// that dress them (variation selectors, joiners, skin tones) and the blanks after each, and
// without blanks left at its ends. Letters, digits, punctuation ("…", "—") and mathematical signs
// ("±", "·") stay. A text made only of pictographs gives an empty text.
QString withoutPictographs(const QString &text);

} // namespace pictographs
