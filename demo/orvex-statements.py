#!/usr/bin/env python3
# Writes demo/orvex.sql, the demo library, from the readable statements below.
# The SQL text is stored as Windows-1252 bytes with CR LF line breaks, which SQL can only spell
# in hex; edit the statements here and run:  python3 demo/orvex-statements.py
import os
stmts = [
 ("Kunden nach Umsatz", "VERKAUF", "2024-11-18T09:12:44.120",
  ["// Nettoumsatz je Kunde, Gutschriften bereits abgezogen",
   "SELECT K.KUNDENNR, K.NAME, K.ORT,",
   "       SUM(P.BETRAG) AS UMSATZ",
   "FROM KUNDEN K",
   "JOIN AUFTRAEGE A ON A.KUNDENNR = K.KUNDENNR",
   "JOIN AUFTRAGSPOSITIONEN P ON P.AUFTRAGSNR = A.AUFTRAGSNR",
   "WHERE A.STATUS <> 'STORNIERT'",
   "GROUP BY K.KUNDENNR, K.NAME, K.ORT",
   "ORDER BY UMSATZ DESC"],
  "Alle Kunden mit ihrem Nettoumsatz. Gutschriften haben negative Betr\\'e4ge und mindern den Umsatz; stornierte Auftr\\'e4ge z\\'e4hlen nicht."),
 ("Umsatz je Monat", "VERKAUF", "2024-11-20T14:03:10.501",
  ["SELECT strftime('%Y-%m', A.DATUM) AS MONAT,",
   "       SUM(CASE WHEN A.ART = 'RECHNUNG' THEN P.BETRAG ELSE 0 END) AS RECHNUNGEN,",
   "       SUM(CASE WHEN A.ART = 'GUTSCHRIFT' THEN P.BETRAG ELSE 0 END) AS GUTSCHRIFTEN,",
   "       SUM(P.BETRAG) AS NETTO",
   "FROM AUFTRAEGE A",
   "JOIN AUFTRAGSPOSITIONEN P ON P.AUFTRAGSNR = A.AUFTRAGSNR",
   "WHERE A.STATUS <> 'STORNIERT'",
   "GROUP BY MONAT",
   "ORDER BY MONAT"],
  "Monatliche \\'dcbersicht: Rechnungen, Gutschriften und Netto."),
 ("Gutschriften mit Bezugsrechnung", "VERKAUF", "2024-10-02T08:45:00.000",
  ["// Jede Gutschrift mit der Rechnung, auf die sie sich bezieht",
   "SELECT G.AUFTRAGSNR AS GUTSCHRIFT, G.DATUM, G.BEZUG_AUFTRAGSNR AS RECHNUNG,",
   "       K.NAME, SUM(P.BETRAG) AS BETRAG",
   "FROM AUFTRAEGE G",
   "JOIN KUNDEN K ON K.KUNDENNR = G.KUNDENNR",
   "JOIN AUFTRAGSPOSITIONEN P ON P.AUFTRAGSNR = G.AUFTRAGSNR",
   "WHERE G.ART = 'GUTSCHRIFT'",
   "GROUP BY G.AUFTRAGSNR, G.DATUM, G.BEZUG_AUFTRAGSNR, K.NAME",
   "ORDER BY G.DATUM DESC"],
  None),
 ("Artikel unter Mindestbestand", "VERKAUF", "2024-09-15T16:30:21.007",
  ["SELECT ARTIKELNR, BEZEICHNUNG, WARENGRUPPE, BESTAND, MINDESTBESTAND,",
   "       MINDESTBESTAND - BESTAND AS FEHLMENGE",
   "FROM ARTIKEL",
   "WHERE BESTAND < MINDESTBESTAND",
   "ORDER BY FEHLMENGE DESC"],
  "Nachbestellen: Artikel, deren Bestand unter dem Mindestbestand liegt."),
 ("Offene Aufträge", "VERKAUF", "2024-11-21T07:58:33.900",
  ["SELECT A.AUFTRAGSNR, A.DATUM, K.NAME, K.ORT, SUM(P.BETRAG) AS SUMME",
   "FROM AUFTRAEGE A",
   "JOIN KUNDEN K ON K.KUNDENNR = A.KUNDENNR",
   "JOIN AUFTRAGSPOSITIONEN P ON P.AUFTRAGSNR = A.AUFTRAGSNR",
   "WHERE A.STATUS = 'OFFEN'",
   "GROUP BY A.AUFTRAGSNR, A.DATUM, K.NAME, K.ORT",
   "ORDER BY A.DATUM"],
  None),
 ("Kunden ohne Auftrag", "VERKAUF", "2024-06-03T11:11:11.111",
  ["// Kunden, die noch nie bestellt haben",
   "SELECT K.KUNDENNR, K.NAME, K.PLZ, K.ORT, K.KUNDE_SEIT",
   "FROM KUNDEN K",
   "WHERE NOT EXISTS (SELECT 1 FROM AUFTRAEGE A WHERE A.KUNDENNR = K.KUNDENNR)",
   "ORDER BY K.NAME"],
  None),
 ("Umsatz je Warengruppe", "VERKAUF", "2024-08-27T13:20:05.250",
  ["SELECT AR.WARENGRUPPE, COUNT(DISTINCT P.AUFTRAGSNR) AS AUFTRAEGE,",
   "       SUM(P.MENGE) AS MENGE, SUM(P.BETRAG) AS UMSATZ",
   "FROM AUFTRAGSPOSITIONEN P",
   "JOIN ARTIKEL AR ON AR.ARTIKELNR = P.ARTIKELNR",
   "GROUP BY AR.WARENGRUPPE",
   "ORDER BY UMSATZ DESC"],
  "Umsatz und Menge je Warengruppe (B\\'fcro, Papier, Technik, M\\'f6bel, Reinigung, Getr\\'e4nke)."),
 ("Top 10 Artikel nach Menge", "VERKAUF", "2024-07-01T10:00:00.000",
  ["SELECT AR.ARTIKELNR, AR.BEZEICHNUNG, SUM(P.MENGE) AS MENGE",
   "FROM AUFTRAGSPOSITIONEN P",
   "JOIN ARTIKEL AR ON AR.ARTIKELNR = P.ARTIKELNR",
   "GROUP BY AR.ARTIKELNR, AR.BEZEICHNUNG",
   "ORDER BY MENGE DESC",
   "LIMIT 10"],
  None),
 ("Aufträge des Kunden 10017", "VERKAUF", "2024-05-14T09:30:45.678",
  ["// Kundennummer anpassen, dann ausführen",
   "SELECT A.AUFTRAGSNR, A.DATUM, A.ART, A.STATUS,",
   "       P.POSNR, AR.BEZEICHNUNG, P.MENGE, P.EINZELPREIS, P.RABATT_PROZENT, P.BETRAG",
   "FROM AUFTRAEGE A",
   "JOIN AUFTRAGSPOSITIONEN P ON P.AUFTRAGSNR = A.AUFTRAGSNR",
   "JOIN ARTIKEL AR ON AR.ARTIKELNR = P.ARTIKELNR",
   "WHERE A.KUNDENNR = 10017",
   "ORDER BY A.DATUM, A.AUFTRAGSNR, P.POSNR"],
  None),
 ("Preiserhöhung Büro (Vorschau 3 %)", "VERKAUF", "2024-11-02T15:45:12.345",
  ["// Zeigt nur die neuen Preise an; ändert nichts",
   "SELECT ARTIKELNR, BEZEICHNUNG, EINZELPREIS AS PREIS_ALT,",
   "       round(EINZELPREIS * 1.03, 2) AS PREIS_NEU",
   "FROM ARTIKEL",
   "WHERE WARENGRUPPE = 'Büro'",
   "ORDER BY ARTIKELNR"],
  "Vorschau der Preiserh\\'f6hung um 3 % f\\'fcr die Warengruppe B\\'fcro. Die Preise selbst bleiben unver\\'e4ndert."),
 ("Auftragswert je Land", "VERKAUF", "2024-10-19T12:00:30.030",
  ["SELECT K.LAND, COUNT(DISTINCT A.AUFTRAGSNR) AS AUFTRAEGE,",
   "       round(SUM(P.BETRAG) / COUNT(DISTINCT A.AUFTRAGSNR), 2) AS DURCHSCHNITT",
   "FROM KUNDEN K",
   "JOIN AUFTRAEGE A ON A.KUNDENNR = K.KUNDENNR AND A.ART = 'RECHNUNG'",
   "JOIN AUFTRAGSPOSITIONEN P ON P.AUFTRAGSNR = A.AUFTRAGSNR",
   "GROUP BY K.LAND",
   "ORDER BY DURCHSCHNITT DESC"],
  None),
 ("Zuletzt geänderte Befehle", "QAR_GLOBAL", "2024-11-22T17:05:59.999",
  ["// Die Befehlsbibliothek selbst: neueste zuerst",
   "SELECT SUCHBEGRIFF, ALIASNAME, GEAENDERT",
   "FROM SQL_ABFRAGEN",
   "ORDER BY GEAENDERT DESC"],
  "Die Bibliothek durchsuchen: welche Befehle wurden zuletzt gespeichert?"),
 ("Anwender und Firma", "QAR_GLOBAL", "2024-01-08T08:00:00.000",
  ["SELECT ANWENDER_NAME, ANWENDER_FIRMENNAME FROM VARIABLEOXN"],
  None),
 ("Befehle ohne Alias", "", None,
  ["SELECT ID, SUCHBEGRIFF",
   "FROM SQL_ABFRAGEN",
   "WHERE ALIASNAME IS NULL OR ALIASNAME = ''"],
  None),
]

def hexlit(b): return "X'" + b.hex().upper() + "'"
def q(s): return "'" + s.replace("'", "''") + "'"

out = []
out.append("""-- Demo library database QAR_GLOBAL: the statement library SQL_ABFRAGEN and the suite table VARIABLEOXN.
-- SQL_ABFRAGEN has exactly the layout the workbench creates itself. SQL_BEFEHL holds Windows-1252
-- bytes with CR LF line breaks, so it is written as hex; the readable text stands above each row.
-- Written by orvex-statements.py: change the statements there, not here.
BEGIN;

CREATE TABLE SQL_ABFRAGEN (ALIASNAME VARCHAR(30), BESCHREIBUNG BLOB, GEAENDERT TEXT, SQL_BEFEHL BLOB, SUCHBEGRIFF VARCHAR(60), ID INTEGER PRIMARY KEY AUTOINCREMENT);
CREATE UNIQUE INDEX SUCHBEGRIFF ON SQL_ABFRAGEN (SUCHBEGRIFF);
CREATE INDEX GEAENDERT ON SQL_ABFRAGEN (GEAENDERT DESC);

CREATE TABLE VARIABLEOXN (ANWENDER_NAME VARCHAR(40), ANWENDER_FIRMENNAME VARCHAR(60));
INSERT INTO VARIABLEOXN (ANWENDER_NAME, ANWENDER_FIRMENNAME) VALUES ('Demo', 'Muster Handels GmbH');
""")
for label, alias, stamp, lines, rtf in stmts:
    sql = "\r\n".join(lines).encode("cp1252")
    out.append("-- " + label)
    for l in lines: out.append("--   " + l)
    if rtf is None:
        desc = "NULL"
    else:
        body = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 " + rtf + "\\par}"
        desc = "CAST(" + q(body) + " AS BLOB)"
    out.append("INSERT INTO SQL_ABFRAGEN (ALIASNAME, BESCHREIBUNG, GEAENDERT, SQL_BEFEHL, SUCHBEGRIFF) VALUES (")
    out.append("    " + (q(alias) if alias else "NULL") + ", " + desc + ",")
    out.append("    " + (q(stamp) if stamp else "NULL") + ",")
    out.append("    " + hexlit(sql) + ",")
    out.append("    " + q(label) + ");")
    out.append("")
out.append("COMMIT;")
open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "orvex.sql"), "w", encoding="utf-8").write("\n".join(out) + "\n")
