#pragma once
// The query form's rows as the page's controls hold them: the operator
// list's chosen index, the value box and the sort button's caption.

#include "search/querysql.h"

class TForm1;

namespace search {

query::FormRows readQueryForm(const TForm1 &form);
// Puts the rows into the controls; an operator index outside the row's
// list leaves no operator chosen.
void writeQueryForm(TForm1 &form, const query::FormRows &rows);

} // namespace search
