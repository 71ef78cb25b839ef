SELECT a."Größe", 'it''s', 0x1F, 2.5E-3 FROM t /* offen
noch */ WHERE x <> 1 // Kommentar
