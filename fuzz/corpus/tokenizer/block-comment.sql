/* über
zwei Zeilen */ select 1st, $1, [x]
"unclosed
