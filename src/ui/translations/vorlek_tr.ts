<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>CommandLine</name>
    <message>
        <source>Edits the channel list of the satellite finder meter and uploads it.</source>
        <translation>Uydu bulucu ölçü aletinin kanal listesini düzenler ve alete yükler.</translation>
    </message>
    <message>
        <source>The channel database to open (an Access .mdb file).</source>
        <translation>Açılacak kanal veritabanı (bir Access .mdb dosyası).</translation>
    </message>
    <message>
        <source>Only one FILE can be opened.</source>
        <translation>Yalnızca bir DOSYA açılabilir.</translation>
    </message>
</context>
<context>
    <name>DatabaseFile</name>
    <message>
        <source>To start from the default channel list, run: vorlek-db create %1</source>
        <translation>Varsayılan kanal listesiyle başlamak için şunu çalıştırın: vorlek-db create %1</translation>
    </message>
</context>
<context>
    <name>ErrorBox</name>
    <message>
        <source>No space left on the disk that holds %1.</source>
        <translation>%1 dosyasının bulunduğu diskte yer kalmadı.</translation>
    </message>
    <message>
        <source>%1 is a folder, not a database file.</source>
        <translation>%1 bir klasör, veritabanı dosyası değil.</translation>
    </message>
    <message>
        <source>%1 is not a database file.</source>
        <translation>%1 bir veritabanı dosyası değil.</translation>
    </message>
    <message>
        <source>You may not read %1.</source>
        <translation>%1 dosyasını okuma izniniz yok.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Digital Vorlek</source>
        <translation>Digital Vorlek</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Bağlan</translation>
    </message>
    <message>
        <source>Transponder Editor</source>
        <translation>Transponder Düzenleyici</translation>
    </message>
    <message>
        <source>UPLOAD</source>
        <translation>YÜKLE</translation>
    </message>
    <message>
        <source>FINISH</source>
        <translation>TAMAM</translation>
    </message>
    <message>
        <source>Digital Vorlek (read-only)</source>
        <translation>Digital Vorlek (salt okunur)</translation>
    </message>
    <message>
        <source>Connected to %1</source>
        <translation>Bağlı: %1</translation>
    </message>
    <message>
        <source>Not connected: %1</source>
        <translation>Bağlı değil: %1</translation>
    </message>
    <message>
        <source>Reloaded</source>
        <translation>Yeniden okundu</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Serial device %1</source>
        <translation>Seri aygıt %1</translation>
    </message>
    <message>
        <source>Connection lost</source>
        <translation>Bağlantı koptu</translation>
    </message>
    <message>
        <source>No answer from the meter</source>
        <translation>Ölçü aletinden yanıt yok</translation>
    </message>
    <message>
        <source>Not connected</source>
        <translation>Bağlı değil</translation>
    </message>
    <message>
        <source>Sends the channel list to the meter</source>
        <translation>Kanal listesini ölçü aletine gönderir</translation>
    </message>
    <message>
        <source>Upload progress</source>
        <translation>Yükleme ilerlemesi</translation>
    </message>
    <message>
        <source>The upload is complete</source>
        <translation>Yükleme tamamlandı</translation>
    </message>
</context>
<context>
    <name>vorlek::ui::ChannelGrid</name>
    <message>
        <source>No</source>
        <comment>the satellite&apos;s number</comment>
        <translation>No</translation>
    </message>
    <message>
        <source>SatID</source>
        <translation>Uydu No</translation>
    </message>
    <message>
        <source>Frequency</source>
        <translation>Frekans</translation>
    </message>
    <message>
        <source>Polarisation</source>
        <translation>Polarizasyon</translation>
    </message>
    <message>
        <source>Fill from transponder list…</source>
        <translation>Transponder listesinden doldur…</translation>
    </message>
    <message>
        <source>Refresh all from transponder list…</source>
        <translation>Tümünü transponder listesinden yenile…</translation>
    </message>
    <message>
        <source>Channel list</source>
        <translation>Kanal listesi</translation>
    </message>
    <message>
        <source>Satellites: + opens a satellite&apos;s transponders, - closes them; F2 edits a cell.</source>
        <translation>Uydular: + uydunun transponderlerini açar, - kapatır; F2 hücreyi düzenler.</translation>
    </message>
    <message>
        <source>Satellite</source>
        <translation>Uydu</translation>
    </message>
    <message>
        <source>No</source>
        <comment>the transponder&apos;s number</comment>
        <translation>No</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Ad</translation>
    </message>
    <message>
        <source>Symbol rate</source>
        <translation>Sembol oranı</translation>
    </message>
    <message>
        <source>Transponders of satellite %1</source>
        <translation>%1 numaralı uydunun transponderleri</translation>
    </message>
    <message>
        <source>Move up</source>
        <translation>Yukarı taşı</translation>
    </message>
    <message>
        <source>Move down</source>
        <translation>Aşağı taşı</translation>
    </message>
    <message>
        <source>Move to slot…</source>
        <translation>Yuvaya taşı…</translation>
    </message>
    <message>
        <source>Swap with slot…</source>
        <translation>Yuvayla yer değiştir…</translation>
    </message>
    <message>
        <source>Undo move</source>
        <translation>Taşımayı geri al</translation>
    </message>
    <message>
        <source>Swap with slot</source>
        <translation>Yuvayla yer değiştir</translation>
    </message>
    <message>
        <source>Move to slot</source>
        <translation>Yuvaya taşı</translation>
    </message>
    <message>
        <source>Swap %1 with slot (1–%2):</source>
        <translation>%1 ile yer değiştirecek yuva (1–%2):</translation>
    </message>
    <message>
        <source>Move %1 to slot (1–%2):</source>
        <translation>%1 için yeni yuva (1–%2):</translation>
    </message>
    <message>
        <source>Satellite without a name</source>
        <translation>Adsız uydu</translation>
    </message>
    <message>
        <source>Empty transponder</source>
        <translation>Boş transponder</translation>
    </message>
    <message>
        <source>%1 moved to row %2, %3 to row %4</source>
        <translation>%1 %2. satıra, %3 %4. satıra taşındı</translation>
    </message>
    <message>
        <source>%1 moved to slot %2, %3 to slot %4</source>
        <translation>%1 %2. yuvaya, %3 %4. yuvaya taşındı</translation>
    </message>
    <message>
        <source>%1 moved to row %2</source>
        <translation>%1, %2. satıra taşındı</translation>
    </message>
    <message>
        <source>%1 moved to slot %2</source>
        <translation>%1, %2. yuvaya taşındı</translation>
    </message>
    <message>
        <source>Undone: %1</source>
        <translation>Geri alındı: %1</translation>
    </message>
</context>
<context>
    <name>vorlek::ui::FillDialog</name>
    <message>
        <source>Fill satellite %1 from a transponder list</source>
        <translation>%1. uyduyu bir transponder listesinden doldur</translation>
    </message>
    <message>
        <source>satellites.xml of a receiver or its tools</source>
        <translation>bir alıcının ya da araçlarının satellites.xml dosyası</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>Gözat…</translation>
    </message>
    <message>
        <source>Search by name or position (42E, 30W)</source>
        <translation>Ada ya da konuma göre ara (42E, 30W)</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Konum</translation>
    </message>
    <message>
        <source>Satellite</source>
        <translation>Uydu</translation>
    </message>
    <message>
        <source>Transponder</source>
        <translation>Transponder</translation>
    </message>
    <message>
        <source>Symbol rate</source>
        <translation>Sembol oranı</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>Satır</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Ad</translation>
    </message>
    <message>
        <source>Checked: each channel once, by its widest entry; first the widest in each band (below and above 11,700 MHz) and polarisation the list offers, then the widest of the rest, the farthest in frequency from those taken among equals; feeds under 5,000 kS/s only where nothing wider is left. The rows go up in frequency.</source>
        <translation>İşaretli olanlar: her kanal bir kez, en geniş kaydıyla; önce listenin sunduğu her bantta (11.700 MHz altı ve üstü) ve polarizasyonda en geniş olanı, sonra kalanların en genişi, eşitler arasında alınanlara frekansça en uzak olanı; 5.000 kS/s altındaki yayınlar yalnızca daha genişi kalmadığında. Satırlar frekans sırasıyla yazılır.</translation>
    </message>
    <message>
        <source>Circular LNB: left sent as horizontal (18 V), right as vertical (13 V)</source>
        <translation>Dairesel LNB: sol yatay (18 V), sağ dikey (13 V) olarak gönderilir</translation>
    </message>
    <message>
        <source>Keep a row&apos;s name where the same satellite is refreshed and its channel is chosen again</source>
        <translation>Aynı uydu yenilenirken kanalı yeniden seçilen satırın adını koru</translation>
    </message>
    <message>
        <source>&amp;Fill</source>
        <translation>&amp;Doldur</translation>
    </message>
    <message>
        <source>Transponder list:</source>
        <translation>Transponder listesi:</translation>
    </message>
    <message>
        <source>Satellite:</source>
        <translation>Uydu:</translation>
    </message>
    <message>
        <source>Satellite name:</source>
        <translation>Uydu adı:</translation>
    </message>
    <message>
        <source>Cannot read the transponder list %1: %2</source>
        <translation>%1 transponder listesi okunamıyor: %2</translation>
    </message>
    <message>
        <source>%1 is not a transponder list in satellites.xml form: %2</source>
        <translation>%1, satellites.xml biçiminde bir transponder listesi değil: %2</translation>
    </message>
    <message>
        <source>Transponder list</source>
        <translation>Transponder listesi</translation>
    </message>
    <message>
        <source>Transponder lists (*.xml);;All files (*)</source>
        <translation>Transponder listeleri (*.xml);;Tüm dosyalar (*)</translation>
    </message>
    <message>
        <source>%1 kS/s</source>
        <translation>%1 kS/s</translation>
    </message>
    <message>
        <source>A satellite has %1 transponder rows: uncheck another one first.</source>
        <translation>Bir uydunun %1 transponder satırı vardır: önce başka birinin işaretini kaldırın.</translation>
    </message>
    <message>
        <source>Rows chosen: %1 of %2.</source>
        <translation>Seçilen satırlar: %1 / %2.</translation>
    </message>
    <message>
        <source>Rows %1 to %2 stay as they are.</source>
        <translation>%1 ile %2 arasındaki satırlar olduğu gibi kalır.</translation>
    </message>
    <message>
        <source>Row %1 stays as it is.</source>
        <translation>%1. satır olduğu gibi kalır.</translation>
    </message>
    <message>
        <source>Row %1 is left empty: the slot holds another satellite.</source>
        <translation>%1. satır boş bırakılır: bu yerde başka bir uydu var.</translation>
    </message>
    <message>
        <source>Rows %1 to %2 are left empty: the slot holds another satellite.</source>
        <translation>%1 ile %2 arasındaki satırlar boş bırakılır: bu yerde başka bir uydu var.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
    <message>
        <source>there is no such file</source>
        <translation>böyle bir dosya yok</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>izin verilmedi</translation>
    </message>
    <message>
        <source>it is not a file</source>
        <translation>bir dosya değil</translation>
    </message>
</context>
<context>
    <name>vorlek::ui::RefreshAllDialog</name>
    <message>
        <source>Refresh all satellites from a transponder list</source>
        <translation>Tüm uyduları bir transponder listesinden yenile</translation>
    </message>
    <message>
        <source>satellites.xml of a receiver or its tools</source>
        <translation>bir alıcının ya da araçlarının satellites.xml dosyası</translation>
    </message>
    <message>
        <source>Browse…</source>
        <translation>Gözat…</translation>
    </message>
    <message>
        <source>Each satellite whose name carries its position (&quot;Türksat 42E&quot;) is refreshed from the list&apos;s satellite there: its channels the list still has stay in their rows under their names, the other rows take the list&apos;s channels as a fill chooses them. The others are left as they are.</source>
        <translation>Adında konumu bulunan her uydu (&quot;Türksat 42E&quot;) listenin o konumdaki uydusundan yenilenir: listede hâlâ bulunan kanalları kendi satırlarında ve kendi adlarıyla kalır, diğer satırlara listenin kanalları doldurmadaki gibi seçilerek yazılır. Diğer uydular olduğu gibi bırakılır.</translation>
    </message>
    <message>
        <source>Circular LNB: left sent as horizontal (18 V), right as vertical (13 V)</source>
        <translation>Dairesel LNB: sol yatay (18 V), sağ dikey (13 V) olarak gönderilir</translation>
    </message>
    <message>
        <source>&amp;Refresh</source>
        <translation>&amp;Yenile</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
    <message>
        <source>Transponder list:</source>
        <translation>Transponder listesi:</translation>
    </message>
    <message>
        <source>Pick the transponder list.</source>
        <translation>Transponder listesini seçin.</translation>
    </message>
    <message>
        <source>Nothing would change.</source>
        <translation>Hiçbir şey değişmez.</translation>
    </message>
    <message>
        <source>Rows that would change: %1. Refresh writes them all at once.</source>
        <translation>Değişecek satırlar: %1. Yenile hepsini tek seferde yazar.</translation>
    </message>
</context>
<context>
    <name>vorlek::ui::MasterModel</name>
    <message>
        <source>Transponders</source>
        <translation>Transponderler</translation>
    </message>
</context>
<context>
    <name>vorlek::ui::MeterNotes</name>
    <message>
        <source>sent as %1</source>
        <translation>%1 olarak gönderilir</translation>
    </message>
    <message>
        <source>sent as &quot;%1&quot;</source>
        <translation>&quot;%1&quot; olarak gönderilir</translation>
    </message>
    <message>
        <source>cut to %1 letters: sent as &quot;%2&quot;</source>
        <translation>%1 harfe kısaltılır: &quot;%2&quot; olarak gönderilir</translation>
    </message>
    <message>
        <source>holds a control character: type the name anew</source>
        <translation>bir denetim karakteri içeriyor: adı yeniden yazın</translation>
    </message>
    <message>
        <source>empty: sent as %1</source>
        <translation>boş: %1 olarak gönderilir</translation>
    </message>
    <message>
        <source>an empty transponder: sent as &quot;%1&quot;</source>
        <translation>boş bir transponder: &quot;%1&quot; olarak gönderilir</translation>
    </message>
    <message>
        <source>named &quot;%1&quot;, but sent as %2</source>
        <translation>adı &quot;%1&quot;, ama %2 olarak gönderilir</translation>
    </message>
    <message>
        <source>not in the polarisation list: sent as %1</source>
        <translation>polarizasyon listesinde yok: %1 olarak gönderilir</translation>
    </message>
    <message>
        <source>the same channel as transponder %1</source>
        <translation>%1 numaralı transponder ile aynı kanal</translation>
    </message>
</context>
</TS>
