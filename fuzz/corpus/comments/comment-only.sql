  	// nur Kommentar
;
