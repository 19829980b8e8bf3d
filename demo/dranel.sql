-- Demo forwarding and warehouse database of Tdranel: places, orders, stock receipts, price
-- lists, delivery notes, invoices, orders of the order list, a statement table and the PDF
-- store doklady (empty until Tdranel stores into it). UTF-8; loaded with
-- --default-character-set=utf8mb4 into cp1250 tables (demo/dranel.sh).

CREATE TABLE mista (
  `id` int NOT NULL,
  `MADR1` varchar(60) NOT NULL DEFAULT '',
  `MADR2` varchar(60) NOT NULL DEFAULT '',
  `MADR3` varchar(60) NOT NULL DEFAULT '',
  `MADRPSC` varchar(10) NOT NULL DEFAULT '',
  `MADR5` varchar(60) NOT NULL DEFAULT '',
  `OSOBA` varchar(40) NOT NULL DEFAULT '',
  `TELEFON` varchar(20) NOT NULL DEFAULT '',
  `ICO` varchar(10) NOT NULL DEFAULT '',
  `DIC` varchar(14) NOT NULL DEFAULT '',
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE zakazky (
  `zakazka` int NOT NULL,
  `MISTO_id` int NOT NULL,
  `KDYDODAT` date DEFAULT NULL,
  `POPIS` varchar(60) NOT NULL DEFAULT '',
  PRIMARY KEY (`zakazka`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

-- Stock receipts of the orders.
CREATE TABLE nasklade (
  `id` int NOT NULL AUTO_INCREMENT,
  `zakazka` int NOT NULL,
  `material_id` int NOT NULL,
  `MATERIAL` varchar(60) NOT NULL DEFAULT '',
  `pocet` decimal(10,2) NOT NULL DEFAULT 0,
  `MJ` varchar(5) NOT NULL DEFAULT '',
  `DATUM` date DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `zakazka` (`zakazka`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

-- The customer's order behind each order of the warehouse.
CREATE TABLE nasklade_i (
  `zakazka` int NOT NULL,
  `OBJ_id` varchar(20) NOT NULL DEFAULT '',
  PRIMARY KEY (`zakazka`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

-- Price list of each place; PORADI orders the lines of a delivery note.
CREATE TABLE ceny (
  `misto_id` int NOT NULL,
  `MATERIAL_ID` int NOT NULL,
  `PORADI` int NOT NULL,
  `CENA` decimal(10,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (`misto_id`, `MATERIAL_ID`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

-- Lines of the delivery notes; CISLOK is the pallet a line travels on.
CREATE TABLE dl (
  `id` int NOT NULL AUTO_INCREMENT,
  `CISLODL` varchar(20) NOT NULL,
  `DATUM` date DEFAULT NULL,
  `zakazka` int NOT NULL,
  `MISTO_id` int NOT NULL,
  `material_id` int NOT NULL,
  `CISLOK` int NOT NULL DEFAULT 1,
  `MATERIAL` varchar(60) NOT NULL DEFAULT '',
  `POCET` decimal(10,2) NOT NULL DEFAULT 0,
  `MJ` varchar(5) NOT NULL DEFAULT '',
  `CENA` decimal(10,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`),
  KEY `CISLODL` (`CISLODL`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE fakt (
  `CFAKT` varchar(20) NOT NULL,
  `DATUM` date DEFAULT NULL,
  `DUZP` date DEFAULT NULL,
  `SPLATNOST` date DEFAULT NULL,
  `VS` varchar(10) NOT NULL DEFAULT '',
  `FORMA` varchar(30) NOT NULL DEFAULT '',
  `MISTO_id` int NOT NULL,
  `ODB_NAZEV` varchar(60) NOT NULL DEFAULT '',
  `ODB_ULICE` varchar(60) NOT NULL DEFAULT '',
  `ODB_PSC` varchar(10) NOT NULL DEFAULT '',
  `ODB_MESTO` varchar(60) NOT NULL DEFAULT '',
  `ODB_ICO` varchar(10) NOT NULL DEFAULT '',
  `ODB_DIC` varchar(14) NOT NULL DEFAULT '',
  `ZAKLAD` decimal(12,2) NOT NULL DEFAULT 0,
  `SAZBA` int NOT NULL DEFAULT 21,
  `DPH` decimal(12,2) NOT NULL DEFAULT 0,
  `KUHRADE` decimal(12,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (`CFAKT`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

CREATE TABLE fakt_rad (
  `id` int NOT NULL AUTO_INCREMENT,
  `CFAKT` varchar(20) NOT NULL,
  `CISLODL` varchar(20) NOT NULL DEFAULT '',
  `ZAKAZKA` int DEFAULT NULL,
  `TEXT` varchar(80) NOT NULL DEFAULT '',
  `CENA` decimal(10,2) NOT NULL DEFAULT 0,
  `POCET` decimal(10,2) NOT NULL DEFAULT 0,
  `MJ` varchar(5) NOT NULL DEFAULT '',
  `CELKEM` decimal(12,2) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`),
  KEY `CFAKT` (`CFAKT`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

-- Transport orders of the order list.
CREATE TABLE obj (
  `cisloc` int NOT NULL,
  `datum` date NOT NULL,
  `zakazka` int NOT NULL,
  `ODBERATEL` varchar(60) NOT NULL DEFAULT '',
  `POPIS` varchar(60) NOT NULL DEFAULT '',
  `PALET` int NOT NULL DEFAULT 0,
  `HMOTNOST` decimal(10,1) NOT NULL DEFAULT 0,
  `STAV` varchar(20) NOT NULL DEFAULT '',
  PRIMARY KEY (`cisloc`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

-- Statement of open items of the debtors ("DU"); only typ 2 is listed.
CREATE TABLE tmpDUvyp (
  `typ` char(1) NOT NULL,
  `ucet` varchar(10) NOT NULL,
  `VS` varchar(10) NOT NULL,
  `NAZEV` varchar(60) NOT NULL DEFAULT '',
  `DATUM` date DEFAULT NULL,
  `SPLATNOST` date DEFAULT NULL,
  `CASTKA` decimal(12,2) NOT NULL DEFAULT 0,
  `UHRAZENO` decimal(12,2) NOT NULL DEFAULT 0
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

-- The PDF store: Tdranel replaces the row of a document (typ 1 delivery note, 2 invoice).
CREATE TABLE doklady (
  `id` int NOT NULL AUTO_INCREMENT,
  `typ` int NOT NULL DEFAULT 0,
  `popis` varchar(10) NOT NULL DEFAULT '',
  `cislodokladu` varchar(20) NOT NULL DEFAULT '',
  `obsah` longblob,
  PRIMARY KEY (`id`),
  KEY `doklad` (`typ`, `cislodokladu`)
) ENGINE=InnoDB DEFAULT CHARSET=cp1250;

INSERT INTO mista (id, MADR1, MADR2, MADR3, MADRPSC, MADR5, OSOBA, TELEFON, ICO, DIC) VALUES
  (1, 'Stavebniny Kolář s.r.o.', 'sklad Přerov', 'Kojetínská 3120/12', '750 02', 'Přerov', 'Ing. Pavel Kolář', '+420 581 201 330', '46581234', 'CZ46581234'),
  (2, 'TZB Hrubý a syn, spol. s r.o.', '', 'Průmyslová 845', '763 02', 'Zlín - Malenovice', 'Jana Hrubá', '+420 577 104 220', '26912345', 'CZ26912345'),
  (3, 'Pekárny Vysočina a.s.', 'provozovna Jihlava', 'Havlíčkova 2788/115', '586 01', 'Jihlava', 'Martin Dvořák', '+420 567 310 555', '60712345', 'CZ60712345'),
  (4, 'Elektro Svoboda s.r.o.', '', 'Nádražní 44', '602 00', 'Brno', 'Petra Svobodová', '+420 543 210 987', '27712345', 'CZ27712345');

INSERT INTO zakazky (zakazka, MISTO_id, KDYDODAT, POPIS) VALUES
  (1501, 1, '2021-04-12', 'Hrubá stavba RD Přerov-Předmostí'),
  (1502, 2, '2021-04-09', 'Podhledy hala Malenovice'),
  (1503, 1, '2021-04-12', 'Sádrokartony a izolace RD Přerov'),
  (1504, 3, '2021-04-13', 'Suroviny duben'),
  (1505, 4, '2021-04-14', 'Elektroinstalace kanceláří'),
  (1506, 2, '2021-04-15', 'Obklady sociálního zázemí'),
  (1507, 3, '2021-04-15', 'Suroviny duben II'),
  (1508, 4, '2021-04-16', 'Doplnění materiálu');

INSERT INTO nasklade_i (zakazka, OBJ_id) VALUES
  (1501, 'OBJ-21-0300'),
  (1502, 'OBJ-21-0307'),
  (1503, 'OBJ-21-0314'),
  (1504, 'OBJ-21-0321'),
  (1505, 'OBJ-21-0328'),
  (1506, 'OBJ-21-0335'),
  (1507, 'OBJ-21-0342'),
  (1508, 'OBJ-21-0349');

INSERT INTO ceny (misto_id, MATERIAL_ID, PORADI, CENA) VALUES
  (1, 101, 1, 119.00),
  (1, 102, 2, 89.00),
  (1, 103, 3, 64.50),
  (1, 104, 4, 312.00),
  (1, 106, 5, 158.00),
  (1, 107, 6, 71.90),
  (1, 108, 7, 489.00),
  (2, 105, 1, 259.00),
  (2, 106, 2, 155.00),
  (2, 107, 3, 69.90),
  (2, 108, 4, 479.00),
  (3, 112, 1, 639.00),
  (3, 113, 2, 1175.00),
  (4, 109, 1, 2850.00),
  (4, 110, 2, 115.00),
  (4, 114, 3, 45.00);

INSERT INTO nasklade (zakazka, material_id, MATERIAL, pocet, MJ, DATUM) VALUES
  (1501, 101, 'Cement CEM II/B-S 32,5 R, 25 kg', 120.00, 'pyt', '2021-04-05'),
  (1501, 102, 'Malta zdicí MVC 10, 25 kg', 36.00, 'pyt', '2021-04-05'),
  (1501, 103, 'Cihla Porotherm 30 Profi', 288.00, 'ks', '2021-04-05'),
  (1501, 104, 'Překlad Porotherm KP 7 - 150', 14.00, 'ks', '2021-04-05'),
  (1501, 111, 'Paleta EUR vratná', 6.00, 'ks', '2021-04-05'),
  (1502, 106, 'Sádrokartonová deska RB 12,5 mm', 192.00, 'ks', '2021-04-06'),
  (1502, 107, 'Profil CW 50, délka 3 m', 252.00, 'ks', '2021-04-06'),
  (1502, 108, 'Minerální izolace 100 mm, balík 6 m2', 36.00, 'bal', '2021-04-06'),
  (1503, 101, 'Cement CEM II/B-S 32,5 R, 25 kg', 185.00, 'pyt', '2021-04-09'),
  (1503, 102, 'Malta zdicí MVC 10, 25 kg', 197.00, 'pyt', '2021-04-09'),
  (1503, 103, 'Cihla Porotherm 30 Profi', 744.00, 'ks', '2021-04-09'),
  (1503, 106, 'Sádrokartonová deska RB 12,5 mm', 209.00, 'ks', '2021-04-09'),
  (1503, 107, 'Profil CW 50, délka 3 m', 96.00, 'ks', '2021-04-09'),
  (1503, 108, 'Minerální izolace 100 mm, balík 6 m2', 28.00, 'bal', '2021-04-09'),
  (1503, 111, 'Paleta EUR vratná', 4.00, 'ks', '2021-04-09'),
  (1504, 111, 'Paleta EUR vratná', 3.00, 'ks', '2021-04-10'),
  (1504, 112, 'Mouka pšeničná hladká T530, 50 kg', 48.00, 'pyt', '2021-04-10'),
  (1504, 113, 'Cukr krystal, 50 kg', 24.00, 'pyt', '2021-04-10'),
  (1505, 109, 'Kabel CYKY-J 3x2,5, buben 100 m', 4.00, 'ks', '2021-04-11'),
  (1505, 110, 'Jistič 1f B16', 28.00, 'ks', '2021-04-11'),
  (1505, 114, 'Kabelová lišta 40x20, 2 m', 72.00, 'ks', '2021-04-11'),
  (1506, 105, 'Lepidlo na obklady C1T, 25 kg', 56.00, 'pyt', '2021-04-12'),
  (1506, 111, 'Paleta EUR vratná', 2.00, 'ks', '2021-04-12'),
  (1507, 111, 'Paleta EUR vratná', 4.00, 'ks', '2021-04-12'),
  (1507, 112, 'Mouka pšeničná hladká T530, 50 kg', 72.00, 'pyt', '2021-04-12'),
  (1508, 110, 'Jistič 1f B16', 14.00, 'ks', '2021-04-13'),
  (1508, 114, 'Kabelová lišta 40x20, 2 m', 36.00, 'ks', '2021-04-13');

INSERT INTO dl (CISLODL, DATUM, zakazka, MISTO_id, material_id, CISLOK, MATERIAL, POCET, MJ, CENA) VALUES
  ('2204001', '2021-04-09', 1502, 2, 106, 1, 'Sádrokartonová deska RB 12,5 mm', 120.00, 'ks', 155.00),
  ('2204001', '2021-04-09', 1502, 2, 107, 1, 'Profil CW 50, délka 3 m', 150.00, 'ks', 69.90),
  ('2204001', '2021-04-09', 1502, 2, 108, 2, 'Minerální izolace 100 mm, balík 6 m2', 30.00, 'bal', 479.00),
  ('2204002', '2021-04-12', 1501, 1, 101, 1, 'Cement CEM II/B-S 32,5 R, 25 kg', 40.00, 'pyt', 119.00),
  ('2204002', '2021-04-12', 1501, 1, 103, 1, 'Cihla Porotherm 30 Profi', 240.00, 'ks', 64.50),
  ('2204002', '2021-04-12', 1501, 1, 104, 2, 'Překlad Porotherm KP 7 - 150', 12.00, 'ks', 312.00),
  ('2204002', '2021-04-12', 1501, 1, 111, 2, 'Paleta EUR vratná', 6.00, 'ks', 350.00),
  ('2204002', '2021-04-12', 1503, 1, 102, 2, 'Malta zdicí MVC 10, 25 kg', 30.00, 'pyt', 89.00),
  ('2204002', '2021-04-12', 1503, 1, 106, 3, 'Sádrokartonová deska RB 12,5 mm', 60.00, 'ks', 158.00),
  ('2204002', '2021-04-12', 1503, 1, 107, 3, 'Profil CW 50, délka 3 m', 80.00, 'ks', 71.90),
  ('2204002', '2021-04-12', 1503, 1, 108, 3, 'Minerální izolace 100 mm, balík 6 m2', 24.00, 'bal', 489.00),
  ('2204002', '2021-04-12', 1503, 1, 111, 3, 'Paleta EUR vratná', 4.00, 'ks', 350.00),
  ('2204003', '2021-04-13', 1504, 3, 112, 1, 'Mouka pšeničná hladká T530, 50 kg', 40.00, 'pyt', 639.00),
  ('2204003', '2021-04-13', 1504, 3, 113, 2, 'Cukr krystal, 50 kg', 20.00, 'pyt', 1175.00),
  ('2204003', '2021-04-13', 1504, 3, 111, 2, 'Paleta EUR vratná', 3.00, 'ks', 350.00),
  ('2204004', '2021-04-14', 1505, 4, 109, 1, 'Kabel CYKY-J 3x2,5, buben 100 m', 4.00, 'ks', 2850.00),
  ('2204004', '2021-04-14', 1505, 4, 110, 1, 'Jistič 1f B16', 24.00, 'ks', 115.00),
  ('2204004', '2021-04-14', 1505, 4, 114, 2, 'Kabelová lišta 40x20, 2 m', 60.00, 'ks', 45.00),
  ('2204005', '2021-04-15', 1506, 2, 105, 1, 'Lepidlo na obklady C1T, 25 kg', 48.00, 'pyt', 259.00),
  ('2204005', '2021-04-15', 1506, 2, 111, 1, 'Paleta EUR vratná', 2.00, 'ks', 350.00),
  ('2204006', '2021-04-15', 1507, 3, 112, 1, 'Mouka pšeničná hladká T530, 50 kg', 60.00, 'pyt', 639.00),
  ('2204006', '2021-04-15', 1507, 3, 111, 1, 'Paleta EUR vratná', 4.00, 'ks', 350.00),
  ('2204007', '2021-04-16', 1508, 4, 110, 1, 'Jistič 1f B16', 12.00, 'ks', 115.00),
  ('2204007', '2021-04-16', 1508, 4, 114, 1, 'Kabelová lišta 40x20, 2 m', 30.00, 'ks', 45.00),
  ('2204008', '2021-04-16', 1501, 1, 101, 1, 'Cement CEM II/B-S 32,5 R, 25 kg', 60.00, 'pyt', 119.00),
  ('2204008', '2021-04-16', 1501, 1, 102, 1, 'Malta zdicí MVC 10, 25 kg', 30.00, 'pyt', 89.00),
  ('2204009', '2021-04-16', 1502, 2, 106, 1, 'Sádrokartonová deska RB 12,5 mm', 40.00, 'ks', 155.00),
  ('2204009', '2021-04-16', 1502, 2, 107, 1, 'Profil CW 50, délka 3 m', 60.00, 'ks', 69.90),
  ('2204010', '2021-04-16', 1503, 1, 101, 1, 'Cement CEM II/B-S 32,5 R, 25 kg', 11.00, 'pyt', 119.00),
  ('2204010', '2021-04-16', 1503, 1, 102, 1, 'Malta zdicí MVC 10, 25 kg', 9.00, 'pyt', 89.00),
  ('2204010', '2021-04-16', 1503, 1, 103, 1, 'Cihla Porotherm 30 Profi', 44.00, 'ks', 64.50),
  ('2204010', '2021-04-16', 1503, 1, 106, 1, 'Sádrokartonová deska RB 12,5 mm', 7.00, 'ks', 158.00),
  ('2204010', '2021-04-16', 1503, 1, 101, 2, 'Cement CEM II/B-S 32,5 R, 25 kg', 12.00, 'pyt', 119.00),
  ('2204010', '2021-04-16', 1503, 1, 102, 2, 'Malta zdicí MVC 10, 25 kg', 10.00, 'pyt', 89.00),
  ('2204010', '2021-04-16', 1503, 1, 103, 2, 'Cihla Porotherm 30 Profi', 48.00, 'ks', 64.50),
  ('2204010', '2021-04-16', 1503, 1, 106, 2, 'Sádrokartonová deska RB 12,5 mm', 8.00, 'ks', 158.00),
  ('2204010', '2021-04-16', 1503, 1, 101, 3, 'Cement CEM II/B-S 32,5 R, 25 kg', 13.00, 'pyt', 119.00),
  ('2204010', '2021-04-16', 1503, 1, 102, 3, 'Malta zdicí MVC 10, 25 kg', 11.00, 'pyt', 89.00),
  ('2204010', '2021-04-16', 1503, 1, 103, 3, 'Cihla Porotherm 30 Profi', 52.00, 'ks', 64.50),
  ('2204010', '2021-04-16', 1503, 1, 106, 3, 'Sádrokartonová deska RB 12,5 mm', 9.00, 'ks', 158.00),
  ('2204010', '2021-04-16', 1503, 1, 101, 4, 'Cement CEM II/B-S 32,5 R, 25 kg', 14.00, 'pyt', 119.00),
  ('2204010', '2021-04-16', 1503, 1, 102, 4, 'Malta zdicí MVC 10, 25 kg', 12.00, 'pyt', 89.00),
  ('2204010', '2021-04-16', 1503, 1, 103, 4, 'Cihla Porotherm 30 Profi', 56.00, 'ks', 64.50),
  ('2204010', '2021-04-16', 1503, 1, 106, 4, 'Sádrokartonová deska RB 12,5 mm', 10.00, 'ks', 158.00),
  ('2204010', '2021-04-16', 1503, 1, 101, 5, 'Cement CEM II/B-S 32,5 R, 25 kg', 15.00, 'pyt', 119.00),
  ('2204010', '2021-04-16', 1503, 1, 102, 5, 'Malta zdicí MVC 10, 25 kg', 13.00, 'pyt', 89.00),
  ('2204010', '2021-04-16', 1503, 1, 103, 5, 'Cihla Porotherm 30 Profi', 60.00, 'ks', 64.50),
  ('2204010', '2021-04-16', 1503, 1, 106, 5, 'Sádrokartonová deska RB 12,5 mm', 11.00, 'ks', 158.00),
  ('2204010', '2021-04-16', 1503, 1, 101, 6, 'Cement CEM II/B-S 32,5 R, 25 kg', 16.00, 'pyt', 119.00),
  ('2204010', '2021-04-16', 1503, 1, 102, 6, 'Malta zdicí MVC 10, 25 kg', 14.00, 'pyt', 89.00),
  ('2204010', '2021-04-16', 1503, 1, 103, 6, 'Cihla Porotherm 30 Profi', 64.00, 'ks', 64.50),
  ('2204010', '2021-04-16', 1503, 1, 106, 6, 'Sádrokartonová deska RB 12,5 mm', 12.00, 'ks', 158.00),
  ('2204010', '2021-04-16', 1503, 1, 101, 7, 'Cement CEM II/B-S 32,5 R, 25 kg', 17.00, 'pyt', 119.00),
  ('2204010', '2021-04-16', 1503, 1, 102, 7, 'Malta zdicí MVC 10, 25 kg', 15.00, 'pyt', 89.00),
  ('2204010', '2021-04-16', 1503, 1, 103, 7, 'Cihla Porotherm 30 Profi', 68.00, 'ks', 64.50),
  ('2204010', '2021-04-16', 1503, 1, 106, 7, 'Sádrokartonová deska RB 12,5 mm', 13.00, 'ks', 158.00),
  ('2204010', '2021-04-16', 1503, 1, 101, 8, 'Cement CEM II/B-S 32,5 R, 25 kg', 18.00, 'pyt', 119.00),
  ('2204010', '2021-04-16', 1503, 1, 102, 8, 'Malta zdicí MVC 10, 25 kg', 16.00, 'pyt', 89.00),
  ('2204010', '2021-04-16', 1503, 1, 103, 8, 'Cihla Porotherm 30 Profi', 72.00, 'ks', 64.50),
  ('2204010', '2021-04-16', 1503, 1, 106, 8, 'Sádrokartonová deska RB 12,5 mm', 14.00, 'ks', 158.00),
  ('2204010', '2021-04-16', 1503, 1, 101, 9, 'Cement CEM II/B-S 32,5 R, 25 kg', 19.00, 'pyt', 119.00),
  ('2204010', '2021-04-16', 1503, 1, 102, 9, 'Malta zdicí MVC 10, 25 kg', 17.00, 'pyt', 89.00),
  ('2204010', '2021-04-16', 1503, 1, 103, 9, 'Cihla Porotherm 30 Profi', 76.00, 'ks', 64.50),
  ('2204010', '2021-04-16', 1503, 1, 106, 9, 'Sádrokartonová deska RB 12,5 mm', 15.00, 'ks', 158.00),
  ('2204010', '2021-04-16', 1503, 1, 101, 10, 'Cement CEM II/B-S 32,5 R, 25 kg', 20.00, 'pyt', 119.00),
  ('2204010', '2021-04-16', 1503, 1, 102, 10, 'Malta zdicí MVC 10, 25 kg', 18.00, 'pyt', 89.00),
  ('2204010', '2021-04-16', 1503, 1, 103, 10, 'Cihla Porotherm 30 Profi', 80.00, 'ks', 64.50),
  ('2204010', '2021-04-16', 1503, 1, 106, 10, 'Sádrokartonová deska RB 12,5 mm', 16.00, 'ks', 158.00);

INSERT INTO fakt (CFAKT, DATUM, DUZP, SPLATNOST, VS, FORMA, MISTO_id, ODB_NAZEV, ODB_ULICE, ODB_PSC, ODB_MESTO, ODB_ICO, ODB_DIC, ZAKLAD, SAZBA, DPH, KUHRADE) VALUES
  ('23170001', '2021-04-16', '2021-04-16', '2021-04-30', '23170001', 'převodem', 1, 'Stavebniny Kolář s.r.o.', 'Kojetínská 3120/12', '750 02', 'Přerov', '46581234', 'CZ46581234', 60972.00, 21, 12804.12, 73776.12),
  ('23170002', '2021-04-16', '2021-04-16', '2021-04-30', '23170002', 'převodem', 2, 'TZB Hrubý a syn, spol. s r.o.', 'Průmyslová 845', '763 02', 'Zlín - Malenovice', '26912345', 'CZ26912345', 58987.00, 21, 12387.27, 71374.27),
  ('23170003', '2021-04-19', '2021-04-19', '2021-05-03', '23170003', 'převodem', 3, 'Pekárny Vysočina a.s.', 'Havlíčkova 2788/115', '586 01', 'Jihlava', '60712345', 'CZ60712345', 91750.00, 21, 19267.50, 111017.50),
  ('23170004', '2021-04-16', '2021-04-16', '2021-04-30', '23170004', 'převodem', 4, 'Elektro Svoboda s.r.o.', 'Nádražní 44', '602 00', 'Brno', '27712345', 'CZ27712345', 16860.00, 21, 3540.60, 20400.60);

INSERT INTO fakt_rad (CFAKT, CISLODL, ZAKAZKA, TEXT, CENA, POCET, MJ, CELKEM) VALUES
  ('23170001', '2204002', 1501, 'Cement CEM II/B-S 32,5 R, 25 kg', 119.00, 40, 'pyt', 4760.00),
  ('23170001', '2204002', 1501, 'Cihla Porotherm 30 Profi', 64.50, 240, 'ks', 15480.00),
  ('23170001', '2204002', 1501, 'Překlad Porotherm KP 7 - 150', 312.00, 12, 'ks', 3744.00),
  ('23170001', '2204002', 1501, 'Paleta EUR vratná', 350.00, 6, 'ks', 2100.00),
  ('23170001', '2204002', 1503, 'Malta zdicí MVC 10, 25 kg', 89.00, 30, 'pyt', 2670.00),
  ('23170001', '2204002', 1503, 'Sádrokartonová deska RB 12,5 mm', 158.00, 60, 'ks', 9480.00),
  ('23170001', '2204002', 1503, 'Profil CW 50, délka 3 m', 71.90, 80, 'ks', 5752.00),
  ('23170001', '2204002', 1503, 'Minerální izolace 100 mm, balík 6 m2', 489.00, 24, 'bal', 11736.00),
  ('23170001', '2204002', 1503, 'Paleta EUR vratná', 350.00, 4, 'ks', 1400.00),
  ('23170001', '2204002', NULL, 'Doprava Brno - Přerov, nákladní vůz 12 t', 3850.00, 1, 'ks', 3850.00),
  ('23170002', '2204001', 1502, 'Sádrokartonová deska RB 12,5 mm', 155.00, 120, 'ks', 18600.00),
  ('23170002', '2204001', 1502, 'Profil CW 50, délka 3 m', 69.90, 150, 'ks', 10485.00),
  ('23170002', '2204001', 1502, 'Minerální izolace 100 mm, balík 6 m2', 479.00, 30, 'bal', 14370.00),
  ('23170002', '2204005', 1506, 'Lepidlo na obklady C1T, 25 kg', 259.00, 48, 'pyt', 12432.00),
  ('23170002', '2204005', 1506, 'Paleta EUR vratná', 350.00, 2, 'ks', 700.00),
  ('23170002', '2204005', NULL, 'Doprava Brno - Zlín, nákladní vůz 7,5 t', 2400.00, 1, 'ks', 2400.00),
  ('23170003', '2204003', 1504, 'Mouka pšeničná hladká T530, 50 kg', 639.00, 40, 'pyt', 25560.00),
  ('23170003', '2204003', 1504, 'Cukr krystal, 50 kg', 1175.00, 20, 'pyt', 23500.00),
  ('23170003', '2204003', 1504, 'Paleta EUR vratná', 350.00, 3, 'ks', 1050.00),
  ('23170003', '2204006', 1507, 'Mouka pšeničná hladká T530, 50 kg', 639.00, 60, 'pyt', 38340.00),
  ('23170003', '2204006', 1507, 'Paleta EUR vratná', 350.00, 4, 'ks', 1400.00),
  ('23170003', '2204006', NULL, 'Doprava Brno - Jihlava, dodávka 3,5 t', 1900.00, 1, 'ks', 1900.00),
  ('23170004', '2204004', 1505, 'Kabel CYKY-J 3x2,5, buben 100 m', 2850.00, 4, 'ks', 11400.00),
  ('23170004', '2204004', 1505, 'Jistič 1f B16', 115.00, 24, 'ks', 2760.00),
  ('23170004', '2204004', 1505, 'Kabelová lišta 40x20, 2 m', 45.00, 60, 'ks', 2700.00);

INSERT INTO obj (cisloc, datum, zakazka, ODBERATEL, POPIS, PALET, HMOTNOST, STAV) VALUES
  (3105, '2021-04-16', 1508, 'Elektro Svoboda s.r.o.', 'Jističe a lišty, Brno', 1, 96.0, 'naloženo'),
  (3101, '2021-04-16', 1501, 'Stavebniny Kolář s.r.o.', 'Cement a malta, Přerov', 2, 2290.0, 'doručeno'),
  (3103, '2021-04-16', 1502, 'TZB Hrubý a syn, spol. s r.o.', 'SDK desky a profily, Zlín', 2, 1480.0, 'na cestě'),
  (3102, '2021-04-16', 1503, 'Stavebniny Kolář s.r.o.', 'Rozvoz stavby RD Přerov', 10, 9815.5, 'naloženo'),
  (3104, '2021-04-16', 1507, 'Pekárny Vysočina a.s.', 'Suroviny, Jihlava', 1, 3000.0, 'objednáno'),
  (3098, '2021-04-15', 1506, 'TZB Hrubý a syn, spol. s r.o.', 'Lepidla, Zlín', 1, 1200.0, 'doručeno'),
  (3099, '2021-04-15', 1507, 'Pekárny Vysočina a.s.', 'Mouka, Jihlava', 1, 3000.0, 'doručeno'),
  (3106, '2021-04-19', 1504, 'Pekárny Vysočina a.s.', 'Cukr, Jihlava', 1, 1000.0, 'objednáno');

INSERT INTO tmpDUvyp (typ, ucet, VS, NAZEV, DATUM, SPLATNOST, CASTKA, UHRAZENO) VALUES
  ('2', '311000', '23170001', 'Stavebniny Kolář s.r.o.', '2021-04-16', '2021-04-30', 73776.12, 0),
  ('2', '311000', '23170002', 'TZB Hrubý a syn, spol. s r.o.', '2021-04-16', '2021-04-30', 71374.27, 30000),
  ('2', '311000', '23170004', 'Elektro Svoboda s.r.o.', '2021-04-16', '2021-04-30', 20400.60, 0),
  ('2', '311000', '23160212', 'Pekárny Vysočina a.s.', '2021-03-02', '2021-03-16', 48210.00, 40000),
  ('2', '311100', '23160187', 'Stavebniny Kolář s.r.o.', '2021-02-11', '2021-02-25', 12650.40, 0),
  ('1', '311000', '23160150', 'Elektro Svoboda s.r.o.', '2021-01-20', '2021-02-03', 8800.00, 8800);
