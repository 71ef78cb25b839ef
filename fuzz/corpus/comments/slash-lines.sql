SELECT 1 // Kommentar
  // ganze Zeile
FROM t
