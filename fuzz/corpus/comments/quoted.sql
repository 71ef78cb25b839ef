SELECT 'a//b', "c//d", $$//$$, [e//f], E'x\'//y' // rest
-- schon // Kommentar
/* // */ 1