// The pieces of a panel's texts, to be or-ed. A language switch runs each piece across every panel
// before the next: all group titles, then each panel's own texts, then the texts that follow the data
// the panels show. A panel sets all of its texts at once when it is made.
#pragma once

namespace textpass {

enum Pass { GroupTitle = 1, PanelTexts = 2, DataTexts = 4, AllTexts = GroupTitle | PanelTexts | DataTexts };

} // namespace textpass
