-- The catalogue of the check's end-to-end test: one clean definition, then one definition
-- per kind of finding. The catalogue table is the demo's (demo/schema.sql); the templates are
-- put into sesta by the test.

CREATE TABLE faktury (id int PRIMARY KEY, cislo varchar(20), castka decimal(12,2), datum date,
  zaplaceno char(1), poznamka text) DEFAULT CHARSET=cp1250;
INSERT INTO faktury VALUES (1, '2024001', 1250.50, '2024-01-15', 'N', ''), (2, '2024002', 300, '2024-02-01', 'A', '');
CREATE TABLE strediska (kod char(2), nazev varchar(40)) DEFAULT CHARSET=cp1250;
INSERT INTO strediska VALUES ('01', 'Praha'), ('02', 'Brno');

INSERT INTO def_prehledy (id, titul, skupina, pro_pc, param, iniho, pripr, dotaz, editace, pdf_cesta)
VALUES (1, 'Čistá sestava', 'Kontrola', '00', 'Datum od;datum_od;D
Středisko;stred;T;strediska,nazev;strediska,kod', 'datum_od;1;01.01.2024
stred;0;0', 'drop table if exists _k1;
create temporary table _k1 select * from faktury where datum %datum_od%', 'select id, cislo, castka, datum from faktury order by cislo', 'Castka|faktury|id|castka|id|N', 'tisk\\kontrola.pdf');
INSERT INTO def_prehledy (id, titul, skupina, pro_pc, dotaz)
VALUES (2, 'Šablona se nenačte', 'Kontrola', '00', 'select id, cislo, castka from faktury');
INSERT INTO def_prehledy (id, titul, skupina, pro_pc, dotaz)
VALUES (3, 'Skript se nepřeloží', 'Kontrola', '00', 'select id, cislo, castka from faktury');
INSERT INTO def_prehledy (id, titul, skupina, pro_pc, dotaz)
VALUES (4, 'Písmo chybí', 'Kontrola', '00', 'select id, cislo, castka from faktury');
INSERT INTO def_prehledy (id, titul, skupina, pro_pc, dotaz)
VALUES (5, 'Pole chybí', 'Kontrola', '00', 'select id, cislo, castka from faktury');
INSERT INTO def_prehledy (id, titul, skupina, pro_pc, dotaz)
VALUES (6, 'Objekt se nekreslí', 'Kontrola', '00', 'select id, cislo, castka from faktury');
INSERT INTO def_prehledy (id, titul, skupina, pro_pc, dotaz)
VALUES (7, 'Zápis do chybějícího sloupce', 'Kontrola', '00', 'select id, cislo, castka from faktury');
INSERT INTO def_prehledy (id, titul, skupina, pro_pc, param, dotaz)
VALUES (8, 'Řádek parametru', 'Kontrola', '00', 'Druh;druh;V;Faktury,Dobropisy;FA', 'select id, cislo, castka from faktury');
INSERT INTO def_prehledy (id, titul, skupina, pro_pc, param, iniho, dotaz)
VALUES (9, 'Zdroj seznamu', 'Kontrola', '00', 'Středisko;stred;T;strediska,neni;strediska,kod', 'stred;0;0', 'select id, cislo, castka from faktury');
INSERT INTO def_prehledy (id, titul, skupina, pro_pc, param, iniho, dotaz)
VALUES (10, 'Počáteční hodnota', 'Kontrola', '00', 'Datum od;datum_od;D', 'datum_od;x;01.01.2024', 'select id, cislo, castka from faktury');
INSERT INTO def_prehledy (id, titul, skupina, pro_pc, param, dotaz)
VALUES (11, 'Generovaný seznam', 'Kontrola', '00', 'Rok;rok;V;%rok|x%', 'select id, cislo, castka from faktury');
INSERT INTO def_prehledy (id, titul, skupina, pro_pc, dotaz)
VALUES (12, 'Syntaxe dotazu', 'Kontrola', '00', 'selec id, cislo, castka from faktury');
INSERT INTO def_prehledy (id, titul, skupina, pro_pc, dotaz)
VALUES (13, 'Tabulka jinými písmeny', 'Kontrola', '00', 'select id, cislo, castka from Faktury');
INSERT INTO def_prehledy (id, titul, skupina, pro_pc, pripr, dotaz)
VALUES (14, 'Pracovní tabulka', 'Kontrola', '00', 'drop table if exists _p14;
create table _p14 (id int, cislo varchar(20), castka decimal(12,2))', 'select id, cislo, castka from _p14');
INSERT INTO def_prehledy (id, titul, skupina, pro_pc, dotaz, editace)
VALUES (15, 'Editace', 'Kontrola', '00', 'select id, cislo, castka from faktury', 'Castka|faktury|id|neni|id|N');
INSERT INTO def_prehledy (id, titul, skupina, pro_pc, dotaz, pdf_cesta)
VALUES (16, 'Cesta bez disku', 'Kontrola', '00', 'select id, cislo, castka from faktury', 'X:\\tisk\\a.pdf');
INSERT INTO def_prehledy (id, titul, skupina, pro_pc, dotaz, xml_generace, xml_table, xml_hlava, xml_telo, xml_pata, xml_cesta)
VALUES (17, 'XML', 'Kontrola', '00', 'select id, cislo, castka from faktury', 'A', 'faktury', '<?xml version="1.0" encoding="UTF-8"?>
<faktury>', '<faktura>
<cislo>%cislo%</cislo>
<x>%neni%</x>
</faktura>', '</faktury>', 'export\\faktury.xml');
INSERT INTO def_prehledy (id, titul, skupina, pro_pc, dotaz, connect_sql, connect_query, connect_table)
VALUES (18, 'Druhý server', 'Kontrola', '00', 'select id, cislo, castka from faktury', '127.0.0.1
1
vzdalena
ctenar
tajneheslo42', 'select 1', 'vzdalena');
INSERT INTO def_prehledy (id, titul, skupina, pro_pc, uvod, dotaz)
VALUES (19, 'Nepřipravitelný příkaz', 'Kontrola', '00', 'handler faktury open; handler faktury read first; handler faktury close', 'select id, cislo, castka from faktury');
